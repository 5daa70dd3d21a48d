/*
 * Fills the category drop-down, then reads the bookmark being edited, if there is one, and selects
 * its category. Edits stay in the model's members for the caller to take after Ok.
 */
#include "notes/add_bookmark_model.h"

#include "notes/bookmark_rec.h"
#include "notes/bookmark_texts.h"
#include "notes/category_drop_down.h"

namespace quorvel {

using namespace platform;

AddBookmarkModel::AddBookmarkModel(NotesContext& notes, IUserInterface& ui, CEOID bookmarkId,
                                   std::u16string description)
    : notes_(notes), ui_(ui), bookmarkId_(bookmarkId), windowTitle_(kAddBookmarkTitle),
      description_(std::move(description)) {
  FillCategoryDropDown(notes_, categories_, false);
  // A database that does not open is treated like a new bookmark: the window title and the given
  // description stay as they are.
  if (bookmarkId_ == kNewBookmark || !CBookmarkRec::OpenDb(notes_)) {
    SelectText(kUnfiledCategory);
    return;
  }
  CBookmarkRec rec(notes_);
  // Remembers the outcome so that the database is closed on both paths before anything is
  // selected.
  bool read = false;
  if (rec.SeekById(bookmarkId_)) {
    description_ = rec.description;
    note_ = rec.note;
    category_ = rec.category;
    read = true;
  }
  CBookmarkRec::CloseDb(notes_);
  if (!read) {
    SelectText(kUnfiledCategory);
    return;
  }
  // The bookmark may name a category that is no longer listed; it then shows as Unfiled, whose
  // value Ok takes unless the user picks another.
  const int index = categories_.FindValue(category_);
  if (index == BookmarkItemList::kNone)
    SelectText(kUnfiledCategory);
  else
    categories_.Select(index);
  windowTitle_ = kEditBookmarkTitle;
}

void AddBookmarkModel::SelectText(std::u16string_view text) {
  int index = categories_.FindExact(text);
  if (index == BookmarkItemList::kNone) index = categories_.FindExact(kUnfiledCategory);
  categories_.Select(index);
}

void AddBookmarkModel::EditCategories(const std::function<void(BookmarkCategoriesModel&)>& run) {
  const BookmarkItemList::Item* selected = categories_.Selected();
  // Kept as a copy of the text, because refilling replaces the items and can move a category to
  // another index.
  std::u16string remembered = selected ? selected->text : std::u16string();
  {
    BookmarkCategoriesModel model(notes_, ui_);
    run(model);
    // A category just added or renamed is the one the user wants.
    if (!model.LastWritten().empty()) remembered = model.LastWritten();
  }
  FillCategoryDropDown(notes_, categories_, false);
  SelectText(remembered);
}

bool AddBookmarkModel::Ok() {
  if (description_.empty()) {
    ui_.MessageBox(kNoDescriptionMessage, kBookmarkMessageCaption, kMbOk | kMbIconError);
    return false;
  }
  const BookmarkItemList::Item* selected = categories_.Selected();
  category_ = selected ? selected->value : 0;
  end_ = DialogEnd::kOk;
  return true;
}

}  // namespace quorvel
