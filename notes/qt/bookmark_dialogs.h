// The three bookmark dialogs on Qt Widgets over their models: Add Bookmark
// (also "Edit Bookmark"), Bookmarks and Bookmark Categories. Each runs
// modally over parent (may be null) until its model ends, and cancels the
// model when the window is closed otherwise. The widgets carry object
// names for tests: "description", "note", "category", "edit", "ok" in Add
// Bookmark; "books", "categories", "bookmarks", "note", "goTo", "edit",
// "delete", "close" in Bookmarks; "name", "list", "add", "update",
// "delete", "done" in Bookmark Categories.
#pragma once

#include <QWidget>

#include "notes/add_bookmark_model.h"
#include "notes/bookmark_list_model.h"
#include "notes/category_list_model.h"

namespace quorvel {

void RunAddBookmarkDialog(AddBookmarkModel& model, QWidget* parent);
void RunBookmarksDialog(BookmarksModel& model, QWidget* parent);
void RunBookmarkCategoriesDialog(BookmarkCategoriesModel& model, QWidget* parent);

}  // namespace quorvel
