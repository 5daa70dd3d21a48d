// Filling the category drop-down of the Add Bookmark dialog and the
// category filter of the Bookmarks dialog.
#pragma once

#include "notes/bookmark_item_list.h"
#include "notes/notes_context.h"

namespace quorvel {

// The category filter's value for every category.
inline constexpr int32_t kAllCategoriesValue = -1;

// Empties list and fills it: "<All Categories>" (-1) when withAll,
// "Unfiled" (0), then every record of Bookmark Categories by name with its
// identifier as value. Opens and closes the database; when it cannot be
// opened only the fixed entries are there. Nothing is selected.
void FillCategoryDropDown(NotesContext& notes, BookmarkItemList& list, bool withAll);

}  // namespace quorvel
