// The fixed texts of the bookmark and category dialogs, exactly as the user
// sees them, with their string table numbers where they have one.
#pragma once

namespace quorvel {

// The caption of the dialogs' message boxes: the reader's name.
inline constexpr char kBookmarkMessageCaption[] = "Quorvel Reader";

inline constexpr int kReassignBookmarksQuestionId = 129;
inline constexpr char kReassignBookmarksQuestion[] =
    "There are existing bookmarks assigned to this category. Do you want to reassign bookmarks with this "
    "category to the 'Unfiled' category?";
inline constexpr int kDeleteCategoryQuestionId = 130;
inline constexpr char kDeleteCategoryQuestion[] = "Are you sure that you want to delete this category?";
inline constexpr int kDeleteBookmarkQuestionId = 132;
inline constexpr char kDeleteBookmarkQuestion[] = "Are you sure that you want to delete this bookmark?";
inline constexpr int kNoDescriptionMessageId = 144;
inline constexpr char kNoDescriptionMessage[] = "Please enter in a bookmark description.";

// The pseudo-category of bookmarks without one (value 0) and the category
// filter's entry for every category (value -1).
inline constexpr char16_t kUnfiledCategory[] = u"Unfiled";
inline constexpr char16_t kAllCategories[] = u"<All Categories>";
inline constexpr char16_t kAllTitles[] = u"<All Titles>";
inline constexpr char16_t kCurrentTitle[] = u"<Current Title>";

inline constexpr char16_t kAddBookmarkTitle[] = u"Add Bookmark";
inline constexpr char16_t kEditBookmarkTitle[] = u"Edit Bookmark";

// The Bookmarks dialog's read-only note box holds at most this many
// characters (the widget applies it).
inline constexpr int kBookmarkNoteBoxLimit = 500;

// The platform's message box flag that makes the second button the default.
inline constexpr unsigned kBookmarkMbDefButton2 = 0x100;

}  // namespace quorvel
