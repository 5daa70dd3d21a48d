/*
 * Keeps a category list in step with the Bookmark Categories database, whose handle serves every
 * method for as long as the model lives. Selecting an item feeds the name box, and the name
 * together with the selection decides whether Add and Update may run. Both write the record first
 * and change the list afterwards. Delete also walks the bookmarks, on a second database that it
 * opens only for that time.
 */
#include "notes/category_list_model.h"

#include <string>

#include "notes/bookmark_rec.h"
#include "notes/bookmark_texts.h"
#include "notes/category_rec.h"

namespace quorvel {

using namespace platform;

BookmarkCategoriesModel::BookmarkCategoriesModel(NotesContext& notes, IUserInterface& ui) : notes_(notes), ui_(ui) {
  CCategoryRec::OpenDb(notes_);
  Refill();
}

BookmarkCategoriesModel::~BookmarkCategoriesModel() { CCategoryRec::CloseDb(notes_); }

void BookmarkCategoriesModel::Refill() {
  list_.Clear();
  CCategoryRec rec(notes_);
  for (bool ok = rec.SeekFirst(); ok; ok = rec.SeekNext()) list_.Add(rec.name, static_cast<int32_t>(rec.oid));
}

// When the selection ends up empty, the name box keeps the text it had.
void BookmarkCategoriesModel::SelectCategory(int index) {
  list_.Select(index);
  if (const BookmarkItemList::Item* item = list_.Selected()) name_ = item->text;
}

bool BookmarkCategoriesModel::AddEnabled() const { return !name_.empty() && !list_.HasText(name_); }

bool BookmarkCategoriesModel::Add() {
  if (!AddEnabled()) return false;
  CCategoryRec rec(notes_);
  rec.name = name_;
  rec.Write();
  Refill();
  lastWritten_ = name_;
  name_.clear();
  return true;
}

bool BookmarkCategoriesModel::Update() {
  if (!UpdateEnabled()) return false;
  const int index = list_.Selection();
  // UpdateEnabled has already made sure that an item is selected, so the pointer is not null here.
  const int32_t id = list_.Selected()->value;
  CCategoryRec rec(notes_);
  if (!rec.SeekById(static_cast<CEOID>(id))) return false;
  rec.name = name_;
  rec.Write();
  lastWritten_ = name_;
  list_.Remove(index);
  // Selects by the index that Add returns, since the renamed item need not land where the old one
  // was.
  list_.Select(list_.Add(name_, id));
  return true;
}

// Bookmarks must already be open. Without reassign the walk stops at the first match, because one
// is enough for the answer.
bool BookmarkCategoriesModel::FindBookmarksOf(int32_t category, bool reassign) {
  bool found = false;
  CBookmarkRec rec(notes_);
  for (bool ok = rec.SeekFirst(); ok; ok = rec.SeekNext()) {
    if (rec.category != category) continue;
    found = true;
    if (!reassign) break;
    rec.category = 0;
    rec.Write();
  }
  return found;
}

bool BookmarkCategoriesModel::Delete() {
  const BookmarkItemList::Item* item = list_.Selected();
  if (item == nullptr) return false;
  // Read now because Refill empties the list before the index is needed again.
  const int index = list_.Selection();
  const int32_t id = item->value;

  const bool opened = CBookmarkRec::OpenDb(notes_);
  if (opened && FindBookmarksOf(id, false)) {
    if (ui_.MessageBox(kReassignBookmarksQuestion, kBookmarkMessageCaption, kMbYesNo | kBookmarkMbDefButton2) ==
        kIdNo) {
      CBookmarkRec::CloseDb(notes_);
      return false;
    }
    FindBookmarksOf(id, true);
  }
  if (opened) CBookmarkRec::CloseDb(notes_);

  CCategoryRec rec(notes_);
  if (!rec.SeekById(static_cast<CEOID>(id))) return false;
  if (ui_.MessageBox(kDeleteCategoryQuestion, kBookmarkMessageCaption,
                     kMbYesNo | kMbIconQuestion | kBookmarkMbDefButton2) != kIdYes)
    return false;
  rec.Delete();
  Refill();
  // Deleting index 2 selects index 1; deleting index 0 passes -1.
  list_.Select(index - 1);
  return true;
}

}  // namespace quorvel
