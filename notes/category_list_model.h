// What the Bookmark Categories dialog (CBookmarkCategoriesDlg) shows and
// does, without the widgets: the category list, the name box and the Add,
// Update and Delete buttons.
//
// The model holds the Bookmark Categories database open from its
// construction to its destruction; Delete opens and closes Bookmarks around
// its work. A database that cannot be opened gives an empty list. Failed
// writes are not reported. Used on the user-interface thread.
#pragma once

#include <string>

#include "notes/bookmark_item_list.h"
#include "notes/notes_context.h"
#include "platform/user_interface.h"

namespace quorvel {

class BookmarkCategoriesModel {
 public:
  // notes and ui must outlive the model.
  BookmarkCategoriesModel(NotesContext& notes, platform::IUserInterface& ui);
  ~BookmarkCategoriesModel();
  BookmarkCategoriesModel(const BookmarkCategoriesModel&) = delete;
  BookmarkCategoriesModel& operator=(const BookmarkCategoriesModel&) = delete;

  // Every category by name, its identifier as value.
  const BookmarkItemList& Categories() const { return list_; }
  const std::u16string& Name() const { return name_; }

  // The user edits the name box.
  void SetName(std::u16string name) { name_ = std::move(name); }
  // The user selects a list item (or nothing): its text goes into the name
  // box.
  void SelectCategory(int index);

  // Add and Update need a name that no list item has exactly (case
  // included); Update and Delete need a selected category.
  bool AddEnabled() const;
  bool UpdateEnabled() const { return AddEnabled() && list_.Selected() != nullptr; }
  bool DeleteEnabled() const { return list_.Selected() != nullptr; }

  // Writes a new category with the name, refills the list, empties the name
  // box and selects nothing; the widget then puts the focus in the name
  // box. False, nothing done, while Add is disabled.
  bool Add();
  // Renames the selected category in the database and in the list and
  // selects it under its new name. False, nothing done, while Update is
  // disabled or when the category's record has gone.
  bool Update();
  // Deletes the selected category at index i after the questions: when
  // bookmarks use it, whether to reassign them to "Unfiled" (No stops
  // everything; Yes writes them back with category 0), then whether to
  // delete it. On a deletion refills the list and selects index i - 1, and
  // returns true.
  bool Delete();
  // The name of the category added or renamed last (empty for none): what
  // a caller selects when the dialog is done.
  const std::u16string& LastWritten() const { return lastWritten_; }

 private:
  void Refill();
  // Whether a bookmark has category; with reassign, every such bookmark is
  // written back with category 0.
  bool FindBookmarksOf(int32_t category, bool reassign);

  NotesContext& notes_;
  platform::IUserInterface& ui_;
  BookmarkItemList list_;
  std::u16string name_;
  std::u16string lastWritten_;
};

}  // namespace quorvel
