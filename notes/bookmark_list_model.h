// What the Bookmarks dialog (CBookmarksDlg) shows and does, without the
// widgets: the book and category filters, the bookmark list with the
// selected bookmark's note, and Go To, Delete and Edit.
//
// Bookmarks and Bookmark Categories are opened and closed around each piece
// of work; a database that cannot be opened gives empty lists. Failed
// writes are not reported. Used on the user-interface thread.
#pragma once

#include <functional>
#include <map>
#include <string>

#include "notes/add_bookmark_model.h"
#include "platform/dialog_end.h"
#include "notes/bookmark_frame.h"
#include "notes/bookmark_item_list.h"
#include "notes/notes_context.h"
#include "platform/user_interface.h"

namespace quorvel {

class BookmarksModel {
 public:
  // The book filter's entry for bookmarks of the open title only.
  static constexpr int kCurrentTitleEntry = 1;

  // Fills the filters (the book filter only when a title is open) and lists
  // every bookmark. notes, ui and frame must outlive the model.
  BookmarksModel(NotesContext& notes, platform::IUserInterface& ui, IBookmarkFrame& frame);

  // "<All Titles>" and "<Current Title>"; empty and disabled without a
  // title.
  const BookmarkItemList& BookFilter() const { return bookFilter_; }
  bool BookFilterEnabled() const { return bookFilterEnabled_; }
  // "<All Categories>" (-1), "Unfiled" (0) and every category.
  const BookmarkItemList& CategoryFilter() const { return categoryFilter_; }
  // The listed bookmarks' descriptions, identifiers as values.
  const BookmarkItemList& Bookmarks() const { return bookmarks_; }
  // Where the listed bookmark at index leads: "<title> — <chapter>" (the
  // title alone without a chapter name); empty for no such item.
  std::u16string PlaceText(int index) const;
  // The note box: the selected bookmark's note.
  const std::u16string& Note() const { return note_; }

  // Choosing in a filter lists the bookmarks it lets through; nothing is
  // selected then.
  void SelectBookFilter(int index);
  void SelectCategoryFilter(int index);
  void SelectBookmark(int index);

  // "&Go To", "&Delete" and "&Edit..." need a selected bookmark.
  bool GoToEnabled() const { return bookmarks_.Selected() != nullptr; }
  bool DeleteEnabled() const { return GoToEnabled(); }
  bool EditEnabled() const { return GoToEnabled(); }

  // Go To (also a double tap): goes to the selected bookmark's place; on
  // success clears the jump-back history and ends with kOk. False, the
  // dialog staying open, when there is no selection, the bookmark has gone
  // or the frame cannot go there; a title that cannot be opened is shown
  // once (the reason) and the dialog stays.
  bool GoTo();
  // Asks message 132; unless the answer is No deletes the selected
  // bookmark and lists again. True when it was deleted.
  bool Delete();
  // Runs the Add Bookmark dialog on the selected bookmark (run shows it
  // modally); on OK writes its description, note and category to the
  // bookmark if it is still there. Lists again in any case unless the
  // bookmark had gone before. True when it was written.
  bool Edit(const std::function<void(AddBookmarkModel&)>& run);

  // "Close" (the dialog's OK button).
  void Close() { end_ = DialogEnd::kOk; }
  DialogEnd End() const { return end_; }

 private:
  // Refills the list with the category filter's value, then shows the note.
  void Relist();
  void ShowNote();
  int32_t SelectedId() const;

  NotesContext& notes_;
  platform::IUserInterface& ui_;
  IBookmarkFrame& frame_;
  BookmarkItemList bookFilter_;
  bool bookFilterEnabled_ = false;
  BookmarkItemList categoryFilter_;
  BookmarkItemList bookmarks_;
  std::map<int32_t, std::u16string> places_;  // by bookmark identifier
  std::u16string note_;
  DialogEnd end_ = DialogEnd::kOpen;
};

}  // namespace quorvel
