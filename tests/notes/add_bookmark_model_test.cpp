// The Add Bookmark dialog's model on both object stores.
#include "notes/add_bookmark_model.h"

#include <gtest/gtest.h>

#include "tests/notes/bookmark_fixture.h"

namespace quorvel {
namespace {

using namespace testing::bookmark_names;

// Adds nothing to the shared fixture; the separate name gives these tests a suite of their own,
// which the instantiation at the end runs once for the memory store and once for SQLite.
class AddBookmarkDialog : public testing::BookmarkDialogTest {};

TEST_P(AddBookmarkDialog, ANewBookmarkStartsUnfiledWithTheProposedDescription) {
  AddCategory(u"work");
  const int32_t travel = AddCategory(u"Travel");
  AddBookmarkModel model(notes(), ui_, AddBookmarkModel::kNewBookmark, u"Chapter 3");
  EXPECT_EQ(model.WindowTitle(), u"Add Bookmark");
  EXPECT_EQ(TextsOf(model.Categories()), (Texts{u"Travel", u"Unfiled", u"work"}));
  EXPECT_EQ(SelectedText(model.Categories()), u"Unfiled");
  EXPECT_EQ(model.Description(), u"Chapter 3");
  // The constructor has read the categories by now, so it must also have closed their database
  // again.
  EXPECT_FALSE(IsOpen(NotesDb::kCategories));

  // The list holds category identifiers as values, while SelectCategory takes an index, so
  // FindValue translates between the two.
  model.SelectCategory(model.Categories().FindValue(travel));
  model.SetNote(u"a note");
  EXPECT_TRUE(model.Ok());
  EXPECT_EQ(model.End(), DialogEnd::kOk);
  EXPECT_EQ(model.Category(), travel);
  EXPECT_EQ(model.Note(), u"a note");
  EXPECT_TRUE(ui_.shown.empty());
}

TEST_P(AddBookmarkDialog, AnEmptyDescriptionIsRefusedWithMessage144) {
  AddBookmarkModel model(notes(), ui_, AddBookmarkModel::kNewBookmark, u"Chapter 3");
  model.SetDescription(u"");
  EXPECT_FALSE(model.Ok());
  // A refused OK leaves the dialog open, which lets the same model accept the corrected
  // description below.
  EXPECT_EQ(model.End(), DialogEnd::kOpen);
  ASSERT_EQ(ui_.shown.size(), 1u);
  EXPECT_EQ(ui_.shown[0].text, kNoDescriptionMessage);
  EXPECT_EQ(ui_.shown[0].flags, platform::kMbOk | platform::kMbIconError);
  model.SetDescription(u"x");
  EXPECT_TRUE(model.Ok());
}

TEST_P(AddBookmarkDialog, EditingShowsTheRecordAndSelectsItsCategory) {
  const int32_t work = AddCategory(u"Work");
  struct Case {
    int32_t category;
    std::u16string selected;
    int32_t saved;
  };
  // A category that no record has any more is shown and saved as Unfiled.
  const Case cases[] = {{work, u"Work", work}, {0, u"Unfiled", 0}, {work + 1000, u"Unfiled", 0}};
  for (const Case& c : cases) {
    // The identifier work + 1000 belongs to no record, because a single category was written. The
    // model must then fall back to the value 0 instead of saving the dangling identifier back.
    const CEOID id = WriteBookmark(u"Atlas", u"Desc", c.category, u"Note");
    // The description given here must lose to the stored one; it counts only for a new bookmark or
    // when the record cannot be read.
    AddBookmarkModel model(notes(), ui_, id, u"ignored");
    EXPECT_EQ(model.WindowTitle(), u"Edit Bookmark");
    EXPECT_EQ(model.Description(), u"Desc");
    EXPECT_EQ(model.Note(), u"Note");
    EXPECT_EQ(SelectedText(model.Categories()), c.selected);
    EXPECT_TRUE(model.Ok());
    EXPECT_EQ(model.Category(), c.saved);
    EXPECT_FALSE(IsOpen(NotesDb::kBookmarks));
  }
}

TEST_P(AddBookmarkDialog, ABookmarkThatCannotBeReadOpensAsANewOne) {
  const CEOID id = WriteBookmark(u"Atlas", u"Desc", 0);
  // Leaves an identifier that was valid once but no longer leads to a record.
  DeleteBookmark(id);
  AddBookmarkModel model(notes(), ui_, id, u"given");
  EXPECT_EQ(model.WindowTitle(), u"Add Bookmark");
  EXPECT_EQ(model.Description(), u"given");
  EXPECT_EQ(SelectedText(model.Categories()), u"Unfiled");
  EXPECT_FALSE(IsOpen(NotesDb::kBookmarks));
}

TEST_P(AddBookmarkDialog, WithoutTheCategoryDatabaseOnlyUnfiledIsOffered) {
  AddCategory(u"Work");
  // The category exists in the store, but opening its database now fails, so the list has to do
  // with the entry that needs no record.
  store().failOpen = {u"Bookmark Categories"};
  AddBookmarkModel model(notes(), ui_, AddBookmarkModel::kNewBookmark, u"d");
  EXPECT_EQ(TextsOf(model.Categories()), (Texts{u"Unfiled"}));
  EXPECT_TRUE(model.Ok());
  EXPECT_EQ(model.Category(), 0);
}

TEST_P(AddBookmarkDialog, EditingTheCategoriesSelectsTheNewOneOrKeepsTheChosenText) {
  const int32_t work = AddCategory(u"Work");
  AddBookmarkModel model(notes(), ui_, AddBookmarkModel::kNewBookmark, u"d");
  model.SelectCategory(model.Categories().FindValue(work));

  // The callback plays the nested dialog's part. It runs while the category database is open, and
  // EditCategories closes the database and rebuilds the list once the callback returns.
  model.EditCategories([&](BookmarkCategoriesModel& categories) {
    EXPECT_TRUE(IsOpen(NotesDb::kCategories));
    categories.SetName(u"Art");  // sorts before Work: the index moves
    EXPECT_TRUE(categories.Add());
  });
  EXPECT_FALSE(IsOpen(NotesDb::kCategories));
  EXPECT_EQ(TextsOf(model.Categories()), (Texts{u"Art", u"Unfiled", u"Work"}));
  EXPECT_EQ(SelectedText(model.Categories()), u"Art");  // the one just added

  // Nothing written: the choice stays.
  model.SelectCategory(model.Categories().FindValue(work));
  // With nothing written there is no new category to select, so the earlier choice has to survive
  // the rebuilt list.
  model.EditCategories([](BookmarkCategoriesModel&) {});
  EXPECT_EQ(SelectedText(model.Categories()), u"Work");

  // Renamed: selected under its new name.
  model.EditCategories([&](BookmarkCategoriesModel& categories) {
    // The nested model has a selection of its own, so the category must be chosen here again
    // before it can be renamed.
    categories.SelectCategory(categories.Categories().FindValue(work));
    categories.SetName(u"Office");
    EXPECT_TRUE(categories.Update());
  });
  EXPECT_EQ(SelectedText(model.Categories()), u"Office");

  // The chosen one deleted: "Unfiled".
  ui_.answers = {platform::kIdYes};
  // The identifier still finds the category after the rename, since Update keeps the record. The
  // one scripted answer goes to the delete question; a further question would fail the test.
  model.EditCategories([&](BookmarkCategoriesModel& categories) {
    categories.SelectCategory(categories.Categories().FindValue(work));
    EXPECT_TRUE(categories.Delete());
  });
  EXPECT_EQ(SelectedText(model.Categories()), u"Unfiled");
  EXPECT_TRUE(model.Ok());
  // The deleted identifier must not come back through OK: Unfiled is saved as 0.
  EXPECT_EQ(model.Category(), 0);
}

INSTANTIATE_TEST_SUITE_P(Stores, AddBookmarkDialog, ::testing::Bool());

}  // namespace
}  // namespace quorvel
