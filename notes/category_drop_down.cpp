/*
 * Rebuilds a drop-down from fixed entries and the category records, adding the fixed ones first so
 * that they survive a failed open.
 */
#include "notes/category_drop_down.h"

#include "notes/bookmark_texts.h"
#include "notes/category_rec.h"

namespace quorvel {

void FillCategoryDropDown(NotesContext& notes, BookmarkItemList& list, bool withAll) {
  list.Clear();
  if (withAll) list.Add(kAllCategories, kAllCategoriesValue);
  list.Add(kUnfiledCategory, 0);
  if (!CCategoryRec::OpenDb(notes)) return;
  CCategoryRec rec(notes);
  for (bool ok = rec.SeekFirst(); ok; ok = rec.SeekNext()) list.Add(rec.name, static_cast<int32_t>(rec.oid));
  CCategoryRec::CloseDb(notes);
}

}  // namespace quorvel
