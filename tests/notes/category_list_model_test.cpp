// The Bookmark Categories dialog's model on both object stores.
#include "notes/category_list_model.h"

#include <gtest/gtest.h>

#include "tests/notes/bookmark_fixture.h"

namespace quorvel {
namespace {

using namespace testing::bookmark_names;

// Runs BookmarkCategoriesModel through its selection, name box and buttons, and checks the result
// on both sides: the list the model shows and the records in the store. A test first writes
// categories and bookmarks, then builds the model, which fills its list at that moment, and then
// drives it as a user would. Answers to the message boxes are queued in ui_ before the Delete that
// uses them, and the boxes shown are read back from there. The suite takes a Bool parameter, so a
// test runs once for either value.
class CategoryListModel : public testing::BookmarkDialogTest {};

TEST_P(CategoryListModel, ListsEveryCategoryAndHoldsTheDatabaseOpenWhileItLives) {
  AddCategory(u"work");
  AddCategory(u"Home");
  {
    BookmarkCategoriesModel model(notes(), ui_);
    // Home was added second, so this order shows that the list is sorted and not in the order of
    // writing.
    EXPECT_EQ(TextsOf(model.Categories()), (Texts{u"Home", u"work"}));
    EXPECT_TRUE(IsOpen(NotesDb::kCategories));
    EXPECT_FALSE(model.DeleteEnabled());
  }
  EXPECT_FALSE(IsOpen(NotesDb::kCategories));
}

TEST_P(CategoryListModel, ButtonsFollowTheNameAndTheSelection) {
  AddCategory(u"Work");
  BookmarkCategoriesModel model(notes(), ui_);
  struct Case {
    std::u16string name;
    bool selected;
    bool add, update, del;
  };
  // Columns are name, selected, then the expected Add, Update and Delete. Add needs a name that is
  // not empty and not in the list, compared with case: "work" is free although "Work" exists.
  // Update needs the same and a selection as well. Delete looks at the selection alone.
  const Case cases[] = {
      {u"", false, false, false, false},     {u"", true, false, false, true},
      {u"Work", false, false, false, false}, {u"Work", true, false, false, true},
      {u"work", false, true, false, false},  {u"work", true, true, true, true},
      {u"Unfiled", false, true, false, false},
  };
  for (const Case& c : cases) {
    // The selection comes before the name, because selecting overwrites the name box; the other
    // way round, the "work" row with a selection would be tested as "Work". Index -1 clears the
    // selection.
    model.SelectCategory(c.selected ? 0 : -1);
    model.SetName(c.name);
    EXPECT_EQ(model.AddEnabled(), c.add) << std::string(c.name.begin(), c.name.end()) << c.selected;
    EXPECT_EQ(model.UpdateEnabled(), c.update) << std::string(c.name.begin(), c.name.end()) << c.selected;
    EXPECT_EQ(model.DeleteEnabled(), c.del) << std::string(c.name.begin(), c.name.end()) << c.selected;
  }
  model.SelectCategory(0);
  EXPECT_EQ(model.Name(), u"Work");  // selecting copies the text into the name box
  // The name box holds "Work", which is taken, so both calls refuse by themselves even when the
  // caller has not looked at the enabled flags.
  EXPECT_FALSE(model.Update());
  EXPECT_FALSE(model.Add());
  EXPECT_EQ(CategoryNames(), (Texts{u"Work"}));
}

TEST_P(CategoryListModel, AddWritesTheCategoryAndEmptiesTheNameBox) {
  AddCategory(u"Work");
  BookmarkCategoriesModel model(notes(), ui_);
  model.SelectCategory(0);
  model.SetName(u"Unfiled");  // only the dialog's own list counts as taken
  EXPECT_TRUE(model.Add());
  EXPECT_EQ(TextsOf(model.Categories()), (Texts{u"Unfiled", u"Work"}));
  EXPECT_EQ(model.Categories().Selection(), BookmarkItemList::kNone);
  EXPECT_EQ(model.Name(), u"");
  // The store gives the names in the order of creation, while the dialog's list above is sorted.
  EXPECT_EQ(CategoryNames(), (Texts{u"Work", u"Unfiled"}));
}

TEST_P(CategoryListModel, UpdateRenamesAndSelectsTheCategoryUnderItsNewName) {
  const int32_t home = AddCategory(u"Home");
  AddCategory(u"Travel");
  const CEOID bookmark = WriteBookmark(u"Atlas", u"b", home);
  BookmarkCategoriesModel model(notes(), ui_);
  model.SelectCategory(0);
  model.SetName(u"Zoo");
  EXPECT_TRUE(model.Update());
  EXPECT_EQ(TextsOf(model.Categories()), (Texts{u"Travel", u"Zoo"}));
  EXPECT_EQ(SelectedText(model.Categories()), u"Zoo");
  // An item's value is the category's identifier. The bookmarks refer to that number, so a rename
  // has to change the text and keep the value.
  EXPECT_EQ(model.Categories().Selected()->value, home);
  EXPECT_FALSE(model.UpdateEnabled());  // the name is now in the list
  EXPECT_EQ(CategoryNames(), (Texts{u"Zoo", u"Travel"}));
  EXPECT_EQ(ReadBookmark(bookmark).category, home);  // same identifier
}

TEST_P(CategoryListModel, UpdateOfACategoryThatHasGoneChangesNothing) {
  const int32_t home = AddCategory(u"Home");
  BookmarkCategoriesModel model(notes(), ui_);
  // Deletes the record behind the model's back, so its list still offers Home and the failure can
  // only come from the write.
  CCategoryRec gone(notes());
  gone.oid = static_cast<CEOID>(home);
  ASSERT_TRUE(gone.Delete());  // on the dialog's open handle
  model.SelectCategory(0);
  model.SetName(u"Other");
  EXPECT_FALSE(model.Update());
  EXPECT_EQ(TextsOf(model.Categories()), (Texts{u"Home"}));
  EXPECT_TRUE(CategoryNames().empty());
}

TEST_P(CategoryListModel, DeletingAnUnusedCategoryAsksOnceAndSelectsTheOneBefore) {
  AddCategory(u"A");
  AddCategory(u"B");
  AddCategory(u"C");
  BookmarkCategoriesModel model(notes(), ui_);
  ui_.answers = {kIdYes, kIdYes};
  // The sorted list is A, B, C, so index 2 is C and the selection moves to index 1, B.
  model.SelectCategory(2);
  EXPECT_TRUE(model.Delete());
  EXPECT_EQ(SelectedText(model.Categories()), u"B");
  model.SelectCategory(0);
  EXPECT_TRUE(model.Delete());  // the first: index -1 selects nothing
  EXPECT_EQ(model.Categories().Selection(), BookmarkItemList::kNone);
  EXPECT_EQ(CategoryNames(), (Texts{u"B"}));
  ASSERT_EQ(ui_.shown.size(), 2u);
  EXPECT_EQ(ui_.shown[0].text, kDeleteCategoryQuestion);
  EXPECT_EQ(ui_.shown[0].flags, platform::kMbYesNo | platform::kMbIconQuestion | kBookmarkMbDefButton2);
  // Looking for bookmarks that use the category must not leave their database open.
  EXPECT_FALSE(IsOpen(NotesDb::kBookmarks));

  ui_.answers = {kIdNo};
  model.SelectCategory(0);
  EXPECT_FALSE(model.Delete());
  EXPECT_EQ(CategoryNames(), (Texts{u"B"}));
}

TEST_P(CategoryListModel, ReassignYesThenDeleteNoLeavesTheCategoryAndItsBookmarksUnfiled) {
  const int32_t work = AddCategory(u"Work");
  const int32_t home = AddCategory(u"Home");
  std::vector<CEOID> ofWork;
  for (int i = 0; i < 5; ++i) {
    // Work and Home bookmarks alternate, and the Work ones get positions 10 to 14, so a pass that
    // skips a record or changes a neighbour shows up below.
    ofWork.push_back(WriteBookmark(u"Atlas", u"w", work, u"note", 3, 10 + i));
    WriteBookmark(u"Atlas", u"h", home);
  }
  BookmarkCategoriesModel model(notes(), ui_);
  // The first answer is for the reassign question, the second for the delete question. The
  // bookmarks are moved before the second is asked, so answering No there does not bring them
  // back.
  ui_.answers = {kIdYes, kIdNo};
  // Looked up by identifier, since sorting puts Home at index 0 and Work at 1.
  model.SelectCategory(model.Categories().FindValue(work));
  EXPECT_FALSE(model.Delete());
  EXPECT_EQ(ui_.Texts(), (std::vector<std::string>{kReassignBookmarksQuestion, kDeleteCategoryQuestion}));
  EXPECT_EQ(ui_.shown[0].flags, platform::kMbYesNo | kBookmarkMbDefButton2);
  EXPECT_EQ(CategoryNames(), (Texts{u"Work", u"Home"}));
  for (size_t i = 0; i < ofWork.size(); ++i) {
    const CBookmarkRec rec = ReadBookmark(ofWork[i]);
    // Category 0 stands for a bookmark without a category.
    EXPECT_EQ(rec.category, 0);
    EXPECT_EQ(rec.note, u"note");  // the rest of the record is kept
    EXPECT_EQ(rec.position, static_cast<int32_t>(10 + i));
  }
  EXPECT_FALSE(IsOpen(NotesDb::kBookmarks));

  // The home bookmarks are untouched: deleting Home now asks to reassign.
  ui_.answers = {kIdNo};
  model.SelectCategory(model.Categories().FindValue(home));
  EXPECT_FALSE(model.Delete());
  EXPECT_EQ(ui_.Texts().back(), kReassignBookmarksQuestion);
  EXPECT_FALSE(IsOpen(NotesDb::kBookmarks));
}

TEST_P(CategoryListModel, ReassignNoChangesNothing) {
  const int32_t work = AddCategory(u"Work");
  const CEOID bookmark = WriteBookmark(u"Atlas", u"w", work);
  BookmarkCategoriesModel model(notes(), ui_);
  ui_.answers = {kIdNo};
  model.SelectCategory(0);
  EXPECT_FALSE(model.Delete());
  // No to reassigning ends the whole deletion; the delete question never follows.
  EXPECT_EQ(ui_.shown.size(), 1u);
  EXPECT_EQ(ReadBookmark(bookmark).category, work);
  EXPECT_EQ(CategoryNames(), (Texts{u"Work"}));
}

TEST_P(CategoryListModel, ADatabaseThatCannotBeOpenedGivesAnEmptyList) {
  AddCategory(u"Work");
  // Set before the model is built, because the constructor is what opens the database.
  store().failOpen = {u"Bookmark Categories"};
  BookmarkCategoriesModel model(notes(), ui_);
  EXPECT_EQ(model.Categories().Count(), 0u);
  model.SetName(u"New");
  EXPECT_TRUE(model.Add());  // the write fails unreported
  EXPECT_TRUE(ui_.shown.empty());
  // CategoryNames needs the database too, so opening has to work again before the store is
  // checked.
  store().failOpen.clear();
  EXPECT_EQ(CategoryNames(), (Texts{u"Work"}));
}

INSTANTIATE_TEST_SUITE_P(Stores, CategoryListModel, ::testing::Bool());

}  // namespace
}  // namespace quorvel
