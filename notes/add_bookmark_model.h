// What the Add Bookmark dialog (CAddBookmarkDlg) shows and does, without
// the widgets: description, note and category of a new bookmark, or of an
// existing one being edited ("Edit Bookmark").
//
// The model writes no bookmark: on OK its caller takes Description(),
// Note() and Category() (the frame writes a new record; the Bookmarks
// dialog writes the edited one back). Databases are opened and closed
// around each piece of work. Used on the user-interface thread.
#pragma once

#include <functional>
#include <string>

#include "platform/dialog_end.h"
#include "notes/bookmark_item_list.h"
#include "notes/category_list_model.h"
#include "notes/notes_context.h"
#include "platform/user_interface.h"

namespace quorvel {

class AddBookmarkModel {
 public:
  // The bookmark identifier of a bookmark being added.
  static constexpr platform::CEOID kNewBookmark = 0xFFFFFFFF;

  // For kNewBookmark the description starts as given and "Unfiled" is
  // selected; otherwise description, note and category are read from the
  // bookmark with that identifier and the window title becomes "Edit
  // Bookmark" (a bookmark that cannot be read leaves the given description
  // and "Unfiled"). notes and ui must outlive the model.
  AddBookmarkModel(NotesContext& notes, platform::IUserInterface& ui, platform::CEOID bookmarkId,
                   std::u16string description = {});

  const std::u16string& WindowTitle() const { return windowTitle_; }
  platform::CEOID BookmarkId() const { return bookmarkId_; }

  // The category drop-down: "Unfiled" (0) and every category.
  const BookmarkItemList& Categories() const { return categories_; }
  void SelectCategory(int index) { categories_.Select(index); }

  const std::u16string& Description() const { return description_; }
  void SetDescription(std::u16string text) { description_ = std::move(text); }
  const std::u16string& Note() const { return note_; }
  void SetNote(std::u16string text) { note_ = std::move(text); }
  // The chosen category's identifier (0 for "Unfiled"); set by Ok.
  int32_t Category() const { return category_; }

  // The "&Edit..." button: runs the Bookmark Categories dialog on a fresh
  // model (run shows it modally and returns when it is closed), then
  // refills the drop-down and selects the category added or renamed last
  // in it, else the category of the text selected before, or "Unfiled"
  // when it has gone.
  void EditCategories(const std::function<void(BookmarkCategoriesModel&)>& run);

  // OK: with an empty description shows message 144 and stays open
  // (false); otherwise takes the selected category and ends with kOk.
  bool Ok();
  void Cancel() { end_ = DialogEnd::kCancel; }
  DialogEnd End() const { return end_; }

 private:
  void Fill();
  void SelectText(std::u16string_view text);

  NotesContext& notes_;
  platform::IUserInterface& ui_;
  platform::CEOID bookmarkId_;
  std::u16string windowTitle_;
  BookmarkItemList categories_;
  std::u16string description_;
  std::u16string note_;
  int32_t category_ = 0;
  DialogEnd end_ = DialogEnd::kOpen;
};

}  // namespace quorvel
