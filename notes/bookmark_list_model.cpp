/*
 * Lists bookmarks through a title filter and a category filter, and acts on the selected one. A
 * filter change, a confirmed delete or a finished edit goes through Relist, which rebuilds the
 * list from the database and drops the selection. List items carry the record identifier as their
 * value, which is how the actions find their record again after the database has been closed.
 */
#include "notes/bookmark_list_model.h"

#include <optional>

#include "notes/bookmark_rec.h"
#include "notes/bookmark_texts.h"
#include "notes/category_drop_down.h"
#include "titles/title_failure.h"

namespace quorvel {

using namespace platform;

BookmarksModel::BookmarksModel(NotesContext& notes, IUserInterface& ui, IBookmarkFrame& frame)
    : notes_(notes), ui_(ui), frame_(frame) {
  FillCategoryDropDown(notes_, categoryFilter_, true);
  if (frame_.OpenTitleName()) {
    bookFilterEnabled_ = true;
    bookFilter_.Add(kAllTitles, 0);
    bookFilter_.Add(kCurrentTitle, 0);
  }
  // Without an open title the filter is empty, so this selects nothing and Relist does not
  // restrict by title. Both entries have the value 0, so they are told apart by index.
  bookFilter_.Select(0);
  // The entry "<All Categories>", which the list starts with, even when a
  // category's name sorts before it.
  categoryFilter_.Select(categoryFilter_.FindValue(kAllCategoriesValue));
  Relist();
}

int32_t BookmarksModel::SelectedId() const {
  const BookmarkItemList::Item* item = bookmarks_.Selected();
  return item ? item->value : 0;
}

std::u16string BookmarksModel::PlaceText(int index) const {
  if (index < 0 || static_cast<size_t>(index) >= bookmarks_.Items().size()) return {};
  // Places are looked up by identifier, as a sorted insertion can shift the indexes while the list
  // is being filled.
  const auto found = places_.find(bookmarks_.Items()[static_cast<size_t>(index)].value);
  return found == places_.end() ? std::u16string() : found->second;
}

void BookmarksModel::Relist() {
  bookmarks_.Clear();
  places_.clear();
  const BookmarkItemList::Item* filter = categoryFilter_.Selected();
  const int32_t category = filter ? filter->value : kAllCategoriesValue;
  if (CBookmarkRec::OpenDb(notes_)) {
    const std::u16string current = frame_.OpenTitleName().value_or(std::u16string());
    const bool onlyCurrent = bookFilter_.Selection() == kCurrentTitleEntry;
    CBookmarkRec rec(notes_);
    for (bool ok = rec.SeekFirst(); ok; ok = rec.SeekNext()) {
      // A filter value of 0 lists just the unfiled bookmarks, while kAllCategoriesValue turns this
      // test off.
      if (category != kAllCategoriesValue && rec.category != category) continue;
      if (onlyCurrent && rec.titleName != current) continue;
      bookmarks_.Add(rec.description, static_cast<int32_t>(rec.oid));
      places_[static_cast<int32_t>(rec.oid)] =
          rec.chapterName.empty() ? rec.titleName : rec.titleName + u" \u2014 " + rec.chapterName;
    }
    CBookmarkRec::CloseDb(notes_);
  }
  // Clear dropped the selection and Add makes none, so this empties the note.
  ShowNote();
}

void BookmarksModel::ShowNote() {
  if (bookmarks_.Selected() == nullptr) {
    note_.clear();
    return;
  }
  if (!CBookmarkRec::OpenDb(notes_)) return;
  CBookmarkRec rec(notes_);
  if (rec.SeekById(static_cast<CEOID>(SelectedId()))) note_ = rec.note;
  CBookmarkRec::CloseDb(notes_);
}

void BookmarksModel::SelectBookFilter(int index) {
  bookFilter_.Select(index);
  Relist();
}

void BookmarksModel::SelectCategoryFilter(int index) {
  categoryFilter_.Select(index);
  Relist();
}

void BookmarksModel::SelectBookmark(int index) {
  bookmarks_.Select(index);
  ShowNote();
}

bool BookmarksModel::GoTo() {
  if (!GoToEnabled() || !CBookmarkRec::OpenDb(notes_)) return false;
  CBookmarkRec rec(notes_);
  const bool found = rec.SeekById(static_cast<CEOID>(SelectedId()));
  // The fields stay in rec after closing, so the frame can act with the database closed, and
  // neither a refusal nor an exception below has to close it.
  CBookmarkRec::CloseDb(notes_);
  if (!found) return false;
  try {
    if (!frame_.GoToPlace(rec.titleName, rec.chapterName, rec.chapter, rec.position)) return false;
  } catch (const TitleOpenFailure& e) {
    ui_.ReportError(e.what());  // the dialog stays, the reader shows what it showed
    return false;
  }
  // The history is cleared only after the move succeeded; a failed one leaves it as it was.
  frame_.ClearPositions();
  end_ = DialogEnd::kOk;
  return true;
}

bool BookmarksModel::Delete() {
  if (!DeleteEnabled()) return false;
  if (ui_.MessageBox(kDeleteBookmarkQuestion, kBookmarkMessageCaption, kMbYesNo | kBookmarkMbDefButton2) == kIdNo)
    return false;
  bool deleted = false;
  if (CBookmarkRec::OpenDb(notes_)) {
    CBookmarkRec rec(notes_);
    rec.oid = static_cast<CEOID>(SelectedId());
    deleted = rec.Delete();
    CBookmarkRec::CloseDb(notes_);
  }
  // Runs even when nothing was deleted, so the list again matches what the database holds.
  Relist();
  return deleted;
}

bool BookmarksModel::Edit(const std::function<void(AddBookmarkModel&)>& run) {
  if (!EditEnabled() || !CBookmarkRec::OpenDb(notes_)) return false;
  // The identifier is taken before the dialog runs and serves both lookups.
  const CEOID id = static_cast<CEOID>(SelectedId());
  CBookmarkRec rec(notes_);
  const bool found = rec.SeekById(id);
  CBookmarkRec::CloseDb(notes_);
  if (!found) return false;

  // The databases stay closed while the nested dialogs run: the category
  // dialog opens and closes Bookmarks itself.
  AddBookmarkModel edit(notes_, ui_, id);
  run(edit);
  bool written = false;
  if (edit.End() == DialogEnd::kOk && CBookmarkRec::OpenDb(notes_)) {
    // The record is read again because it may have changed or gone while the dialogs ran. Only
    // three fields are replaced; title, chapter and position are written back as just read.
    if (rec.SeekById(id)) {
      rec.description = edit.Description();
      rec.note = edit.Note();
      rec.category = edit.Category();
      written = rec.Write();
    }
    CBookmarkRec::CloseDb(notes_);
  }
  Relist();
  return written;
}

}  // namespace quorvel
