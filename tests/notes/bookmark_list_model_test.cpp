// The Bookmarks dialog's model on both object stores.
#include "notes/bookmark_list_model.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "tests/notes/bookmark_fixture.h"

namespace quorvel {
namespace {

using namespace testing::bookmark_names;

// One recorded jump. The defaulted comparison goes member by member, which lets a test compare
// whole lists of calls.
struct GoToCall {
  std::u16string title, chapterName;
  int chapter;
  long offset;
  bool operator==(const GoToCall&) const = default;
};

// Stands in for the reader's window: it records what the dialog asks for and lets a test choose
// the outcome.
class FakeFrame : public IBookmarkFrame {
 public:
  std::optional<std::u16string> OpenTitleName() const override { return openTitle; }
  bool GoToPlace(const std::u16string& titleName, const std::u16string& chapterName, int chapter,
                 long offset) override {
    // Recorded before the hook runs, so a call is noted even when the hook throws.
    calls.push_back({titleName, chapterName, chapter, offset});
    if (onGoTo) onGoTo();
    return succeed;
  }
  void ClearPositions() override { ++cleared; }

  // Without a value no title is open, which disables the dialog's title filter.
  std::optional<std::u16string> openTitle;
  bool succeed = true;
  // Runs in the middle of GoToPlace, where a test can look at the state the model left behind or
  // throw.
  std::function<void()> onGoTo;
  std::vector<GoToCall> calls;
  int cleared = 0;
};

class BookmarkList : public testing::BookmarkDialogTest {
 protected:
  // The tests change this object after building a model and expect the model to notice. The open
  // title is set beforehand, because the filters are checked as soon as the model exists.
  FakeFrame frame_;
};

TEST_P(BookmarkList, TheFiltersChooseTheListedBookmarks) {
  const int32_t work = AddCategory(u"Work");
  const int32_t year = AddCategory(u"2024 trips");  // sorts before "<All Categories>"
  WriteBookmark(u"Atlas", u"a-work", work);
  WriteBookmark(u"Atlas", u"a-unfiled", 0);
  // Differs from "Atlas" in case alone; the filter on the current title must leave it out.
  WriteBookmark(u"atlas", u"other-case", work);
  WriteBookmark(u"Zoo", u"z-year", year);
  frame_.openTitle = u"Atlas";

  BookmarksModel model(notes(), ui_, frame_);
  EXPECT_TRUE(model.BookFilterEnabled());
  EXPECT_EQ(TextsOf(model.BookFilter()), (Texts{u"<All Titles>", u"<Current Title>"}));
  EXPECT_EQ(SelectedText(model.BookFilter()), u"<All Titles>");
  EXPECT_EQ(TextsOf(model.CategoryFilter()), (Texts{u"2024 trips", u"<All Categories>", u"Unfiled", u"Work"}));
  // Here "<All Categories>" is at index 1, so the initial selection cannot simply be the first
  // item.
  EXPECT_EQ(SelectedText(model.CategoryFilter()), u"<All Categories>");
  EXPECT_EQ(TextsOf(model.Bookmarks()), (Texts{u"a-unfiled", u"a-work", u"other-case", u"z-year"}));

  struct Case {
    int book;
    std::u16string category;
    Texts listed;
  };
  const Case cases[] = {
      {1, u"<All Categories>", {u"a-unfiled", u"a-work"}},  // the exact title only
      {1, u"Work", {u"a-work"}},
      {0, u"Work", {u"a-work", u"other-case"}},
      {0, u"Unfiled", {u"a-unfiled"}},
      {1, u"2024 trips", {}},
      {0, u"2024 trips", {u"z-year"}},
  };
  for (const Case& c : cases) {
    // Looked up by text, because the place of an entry depends on the other categories' names.
    // Both filters are set in each case, so nothing carries over from the case before.
    model.SelectCategoryFilter(model.CategoryFilter().FindExact(c.category));
    model.SelectBookFilter(c.book);
    EXPECT_EQ(TextsOf(model.Bookmarks()), c.listed) << c.book << std::string(c.category.begin(), c.category.end());
    // Choosing a filter builds the list anew and drops the selection, which disables the button.
    EXPECT_FALSE(model.GoToEnabled());
  }
  EXPECT_FALSE(IsOpen(NotesDb::kBookmarks));
  EXPECT_FALSE(IsOpen(NotesDb::kCategories));
}

TEST_P(BookmarkList, WithoutATitleTheBookFilterIsEmptyAndEveryBookmarkListed) {
  WriteBookmark(u"Atlas", u"one", 0);
  WriteBookmark(u"Zoo", u"two", 0);
  BookmarksModel model(notes(), ui_, frame_);
  EXPECT_FALSE(model.BookFilterEnabled());
  EXPECT_EQ(model.BookFilter().Count(), 0u);
  // With no title to filter by, the bookmarks of both titles are listed.
  EXPECT_EQ(TextsOf(model.Bookmarks()), (Texts{u"one", u"two"}));
}

TEST_P(BookmarkList, EachListedBookmarkTellsItsTitleAndChapter) {
  WriteBookmark(u"Zoo", u"lions");
  WriteBookmark(u"Atlas", u"maps");
  BookmarksModel model(notes(), ui_, frame_);
  ASSERT_EQ(TextsOf(model.Bookmarks()), (Texts{u"lions", u"maps"}));
  // The index counts rows of the displayed list. "lions" comes before "maps" there, although its
  // title "Zoo" sorts after "Atlas".
  EXPECT_EQ(model.PlaceText(0), u"Zoo \u2014 Chapter");  // by the description's order, not the store's
  EXPECT_EQ(model.PlaceText(1), u"Atlas \u2014 Chapter");
  // An index just past the end or below zero gives an empty text.
  EXPECT_EQ(model.PlaceText(2), u"");
  EXPECT_EQ(model.PlaceText(-1), u"");
}

TEST_P(BookmarkList, SelectingShowsTheNoteAndEnablesTheButtons) {
  const CEOID first = WriteBookmark(u"Atlas", u"first", 0, u"note one");
  WriteBookmark(u"Atlas", u"second", 0, u"note two");
  // Needed for the "<Current Title>" entry that SelectBookFilter(1) chooses further down.
  frame_.openTitle = u"Atlas";
  BookmarksModel model(notes(), ui_, frame_);
  model.SelectBookmark(0);
  EXPECT_EQ(model.Note(), u"note one");
  EXPECT_TRUE(model.GoToEnabled() && model.EditEnabled() && model.DeleteEnabled());
  model.SelectBookmark(1);
  EXPECT_EQ(model.Note(), u"note two");

  // A vanished bookmark keeps the previous note; Go To and Edit do nothing.
  DeleteBookmark(first);
  // The row is still listed, since the list is not read again when a record goes away behind the
  // model's back. The model finds out when it looks the record up.
  model.SelectBookmark(0);
  EXPECT_EQ(model.Note(), u"note two");
  EXPECT_FALSE(model.GoTo());
  EXPECT_TRUE(frame_.calls.empty());
  EXPECT_FALSE(model.Edit([](AddBookmarkModel&) { ADD_FAILURE() << "no dialog for a vanished bookmark"; }));

  // Choosing a filter reads the store again, so the vanished row goes and the note is emptied.
  model.SelectBookFilter(1);
  EXPECT_EQ(model.Note(), u"");
  EXPECT_EQ(TextsOf(model.Bookmarks()), (Texts{u"second"}));
}

TEST_P(BookmarkList, GoToFollowsTheBookmarkThroughTheFrame) {
  // 65535 is the largest chapter a record can hold; it must reach the frame's int parameter
  // without turning negative.
  WriteBookmark(u"Zoo", u"z", 0, u"", 65535, 123456);
  BookmarksModel model(notes(), ui_, frame_);
  model.SelectBookmark(0);

  frame_.succeed = false;
  // The bookmark has to be read and its database closed before the frame is called.
  frame_.onGoTo = [&] { EXPECT_FALSE(IsOpen(NotesDb::kBookmarks)); };
  EXPECT_FALSE(model.GoTo());
  EXPECT_EQ(model.End(), DialogEnd::kOpen);
  // A failed jump must leave the frame's positions alone and the dialog open for another choice.
  EXPECT_EQ(frame_.cleared, 0);

  frame_.succeed = true;
  EXPECT_TRUE(model.GoTo());
  EXPECT_EQ(model.End(), DialogEnd::kOk);
  EXPECT_EQ(frame_.cleared, 1);
  const GoToCall expected{u"Zoo", u"Chapter", 65535, 123456};
  // Both attempts pass the same place, the failed one and the one that succeeds.
  EXPECT_EQ(frame_.calls, (std::vector<GoToCall>{expected, expected}));
  EXPECT_TRUE(ui_.shown.empty());
}

TEST_P(BookmarkList, AFrameThatThrowsLeavesTheDatabaseClosed) {
  WriteBookmark(u"Zoo", u"z", 0);
  BookmarksModel model(notes(), ui_, frame_);
  model.SelectBookmark(0);
  // The exception must pass through GoTo to the caller, with the database closed and the positions
  // not cleared.
  frame_.onGoTo = [] { throw std::bad_alloc(); };
  EXPECT_THROW(model.GoTo(), std::bad_alloc);
  EXPECT_FALSE(IsOpen(NotesDb::kBookmarks));
  EXPECT_EQ(frame_.cleared, 0);
}

TEST_P(BookmarkList, DeleteAsksAndUnlessNoRemovesTheBookmark) {
  const CEOID keep = WriteBookmark(u"Atlas", u"keep", 0, u"kept note");
  const CEOID drop = WriteBookmark(u"Atlas", u"drop", 0, u"dropped note");
  BookmarksModel model(notes(), ui_, frame_);

  ui_.answers = {kIdNo, kIdYes};
  // The list's values are the bookmarks' identifiers, so the row is found without relying on the
  // sort order.
  model.SelectBookmark(model.Bookmarks().FindValue(static_cast<int32_t>(drop)));
  EXPECT_FALSE(model.Delete());
  EXPECT_FALSE(ReadBookmark(drop).IsEnd());
  // Answering No changes nothing: the record, the selection and its note stay.
  EXPECT_EQ(model.Note(), u"dropped note");

  EXPECT_TRUE(model.Delete());
  EXPECT_TRUE(ReadBookmark(drop).IsEnd());
  EXPECT_FALSE(ReadBookmark(keep).IsEnd());
  EXPECT_EQ(TextsOf(model.Bookmarks()), (Texts{u"keep"}));
  // After the deletion nothing is selected, so the note is empty and the button disabled.
  EXPECT_EQ(model.Note(), u"");
  EXPECT_FALSE(model.DeleteEnabled());
  EXPECT_EQ(ui_.Texts(), (std::vector<std::string>{kDeleteBookmarkQuestion, kDeleteBookmarkQuestion}));
  EXPECT_EQ(ui_.shown[0].flags, platform::kMbYesNo | kBookmarkMbDefButton2);
  EXPECT_FALSE(IsOpen(NotesDb::kBookmarks));
}

TEST_P(BookmarkList, EditWritesTheDialogsValuesBackOnOkOnly) {
  const int32_t work = AddCategory(u"Work");
  const CEOID id = WriteBookmark(u"Atlas", u"old", 0, u"old note", 4, 99);
  BookmarksModel model(notes(), ui_, frame_);
  model.SelectBookmark(0);

  // The callback acts as the user of the edit dialog, and Edit returns false when it ends in
  // Cancel.
  EXPECT_FALSE(model.Edit([](AddBookmarkModel& edit) {
    edit.SetDescription(u"cancelled");
    edit.Cancel();
  }));
  EXPECT_EQ(ReadBookmark(id).description, u"old");
  EXPECT_EQ(model.Bookmarks().Selection(), BookmarkItemList::kNone);  // listed again

  // The cancelled edit cleared the selection, and Edit needs one to know which bookmark to open.
  model.SelectBookmark(0);
  EXPECT_TRUE(model.Edit([&](AddBookmarkModel& edit) {
    EXPECT_EQ(edit.WindowTitle(), u"Edit Bookmark");
    EXPECT_EQ(edit.Description(), u"old");
    edit.SetDescription(u"new");
    edit.SetNote(u"new note");
    edit.SelectCategory(edit.Categories().FindValue(work));
    EXPECT_TRUE(edit.Ok());
  }));
  // Edit replaces the description, note and category. The title, chapter and position do not
  // belong to the dialog and must come through unchanged.
  const CBookmarkRec rec = ReadBookmark(id);
  EXPECT_EQ(rec.description, u"new");
  EXPECT_EQ(rec.note, u"new note");
  EXPECT_EQ(rec.category, work);
  EXPECT_EQ(rec.titleName, u"Atlas");
  EXPECT_EQ(rec.chapter, 4);
  EXPECT_EQ(rec.position, 99);
  EXPECT_EQ(TextsOf(model.Bookmarks()), (Texts{u"new"}));
  EXPECT_EQ(model.Bookmarks().Selection(), BookmarkItemList::kNone);
}

TEST_P(BookmarkList, EditSurvivesTheNestedCategoryDialogAndAVanishedBookmark) {
  const int32_t work = AddCategory(u"Work");
  const CEOID id = WriteBookmark(u"Atlas", u"old", work);
  BookmarksModel model(notes(), ui_, frame_);
  model.SelectBookmark(0);

  // Deleting the bookmark's category inside the nested dialogs opens and
  // closes Bookmarks; the edited values must still be written.
  ui_.answers = {kIdYes, kIdYes};
  // Edit must not rely on a database or record position held open across the callback, because the
  // nested dialogs use the same notes context.
  EXPECT_TRUE(model.Edit([&](AddBookmarkModel& edit) {
    edit.EditCategories([&](BookmarkCategoriesModel& categories) {
      // "Work" is the only stored category, so it is at index 0.
      categories.SelectCategory(0);
      EXPECT_TRUE(categories.Delete());
    });
    EXPECT_EQ(SelectedText(edit.Categories()), u"Unfiled");
    edit.SetDescription(u"after");
    EXPECT_TRUE(edit.Ok());
  }));
  EXPECT_EQ(ReadBookmark(id).description, u"after");
  // The edit dialog fell back to Unfiled when its category went, so 0 is saved and not the deleted
  // identifier.
  EXPECT_EQ(ReadBookmark(id).category, 0);

  // A bookmark deleted while its edit dialog is open is not written again.
  model.SelectBookmark(0);
  // The edit dialog itself ends with OK, yet Edit returns false, because the record is gone by the
  // time the values are to be written.
  EXPECT_FALSE(model.Edit([&](AddBookmarkModel& edit) {
    DeleteBookmark(id);
    EXPECT_TRUE(edit.Ok());
  }));
  EXPECT_TRUE(ReadBookmark(id).IsEnd());
  // The list is read again after a failed write too, so the deleted bookmark no longer shows.
  EXPECT_EQ(model.Bookmarks().Count(), 0u);
}

// Bool() supplies false and true: the memory store, then SQLite.
INSTANTIATE_TEST_SUITE_P(Stores, BookmarkList, ::testing::Bool());

}  // namespace
}  // namespace quorvel
