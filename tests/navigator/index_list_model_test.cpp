// The navigator's list: pages drawn by the paint worker, prefix search by
// the find worker, scrolling, taps, the favourites list, and closing while
// the workers run.
#include <gtest/gtest.h>

#include <atomic>

#include "navigator/index_list_model.h"
#include "platform/code_page.h"
#include "testing/failing_file_system.h"
#include "tests/navigator/navigator_fixture.h"
#include "titles/title_failure.h"

namespace quorvel {
namespace {

using testing::NamedList;
using testing::NavigatorTitle;
using testing::RecordingListWindow;

// Zero padding makes text order equal number order up to 99999, so the list is sorted as the
// prefix search needs and entry i is named after i.
std::vector<std::string> Words(int n) {
  std::vector<std::string> words;
  for (int i = 0; i < n; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "w%05d", i);
    words.push_back(name);
  }
  return words;
}

IndexListLook Look() {
  IndexListLook look;
  look.lineHeight = 14;
  return look;
}

TEST(IndexListModelTest, PagesShowTheVisibleEntriesAndTheSelection) {
  NavigatorTitle t(4, {NamedList("Words", Words(100))});
  RecordingListWindow window;
  IndexListModel list(*t.title, window, Look());
  list.Resize(120, 14 * 5 + 3);  // five lines and a part line
  list.LoadList(u"Words", false);
  EXPECT_EQ(list.LastIndex(), 99);
  // The height of 73 holds five whole lines and 3 spare pixels, and the part line counts as
  // visible.
  EXPECT_EQ(list.VisibleLines(), 6);
  EXPECT_EQ(window.LastPage(list)->Names(),
            (std::vector<std::u16string>{u"w00000", u"w00001", u"w00002", u"w00003", u"w00004", u"w00005"}));

  struct Step {
    const char* what;
    void (*act)(IndexListModel&);
    int64_t top;
  };
  // The steps share one list, so each starts from the top the previous one left. A page is the
  // five whole lines, 1 to 6; from 97 it would reach 102 and is held at 99, so the last entry may
  // stand at the top.
  const Step steps[] = {
      {"line down", [](IndexListModel& m) { m.LineDown(); }, 1},
      {"page down", [](IndexListModel& m) { m.PageDown(); }, 6},
      {"line up", [](IndexListModel& m) { m.LineUp(); }, 5},
      {"thumb", [](IndexListModel& m) { m.ScrollTo(97); }, 97},
      {"past the end", [](IndexListModel& m) { m.PageDown(); }, 99},
      {"before the start", [](IndexListModel& m) { m.ScrollTo(-4); }, 0},
  };
  for (const Step& s : steps) {
    s.act(list);
    EXPECT_EQ(list.Top(), s.top) << s.what;
    // Waits for the workers and empties the window's store, so the next step cannot be checked
    // against a page drawn for this one.
    const auto page = window.LastPage(list);
    EXPECT_EQ(page->top, s.top) << s.what;
    const std::vector<std::u16string> names = page->Names();
    ASSERT_FALSE(names.empty()) << s.what;
    EXPECT_EQ(names.front(), platform::AnsiToWide(Words(100)[size_t(s.top)])) << s.what;
    // Fewer near the end: from top 97 only entries 97, 98 and 99 are left to draw.
    EXPECT_LE(names.size(), 6u);
  }

  // A tap selects the line under it; the page draws it highlighted.
  EXPECT_EQ(list.TapAt(5, 14 * 2 + 1), IndexListModel::Tap::kOpen);
  EXPECT_EQ(list.Selected(), 2);
  const auto page = window.LastPage(list);
  int highlighted = 0;
  for (const platform::DrawCall& c : page->dc.Calls()) {
    // Other kinds of drawing are skipped; only names are checked for the highlight colours.
    if (c.kind != platform::DrawCall::Kind::kText) continue;
    if (c.bkColour == Look().highlightColour) {
      ++highlighted;
      EXPECT_EQ(c.text, u"w00002");
      EXPECT_EQ(c.colour, Look().highlightTextColour);
    }
  }
  // Without this count the loop would also pass on a page with no highlighted line.
  EXPECT_EQ(highlighted, 1);
  const std::optional<IndexEntry> chosen = list.ReadSelected();
  ASSERT_TRUE(chosen);
  EXPECT_EQ(chosen->name, u"w00002");
  // Entry 2 gets chapter 2 % 3 = 2 and, being even, no target.
  EXPECT_EQ(chosen->chapter, 2);
  EXPECT_EQ(chosen->targetName, u"");
}

TEST(IndexListModelTest, TapsBelowTheLastEntryOpenNothing) {
  NavigatorTitle t(4, {NamedList("Words", Words(2))});
  RecordingListWindow window;
  IndexListModel list(*t.title, window, Look());
  list.Resize(100, 100);
  list.LoadList(u"Words", false);
  list.TapAt(5, 14 * 4);
  EXPECT_FALSE(list.ReadSelected());
  list.LoadList(u"No such list", false);
  // An unknown name gives an empty list, whose last index is -1.
  EXPECT_EQ(list.LastIndex(), -1);
  EXPECT_FALSE(list.ReadSelected());
  testing::RecordingListWindow::WaitIdle(list);
}

TEST(IndexListModelTest, PrefixSearchScrollsToAndSelectsTheEntryItReaches) {
  NavigatorTitle t(4, {NamedList("Words", {"apple", "Car", "cargo", "carp", "cat", "dove", "zebra"})});
  RecordingListWindow window;
  IndexListModel list(*t.title, window, Look());
  list.Resize(100, 28);
  list.LoadList(u"Words", false);
  list.Select(0);
  struct Case {
    std::u16string text;
    int64_t top;
    int64_t selected;
  };
  // A prefix nothing starts with leaves the last entry reached.
  const Case cases[] = {{u"c", 1, 1},     {u"ca", 1, 1}, {u"car", 1, 1}, {u"carp", 3, 3},
                        {u"carpx", 3, 3}, {u"z", 6, 6},  {u"", 0, -1}};
  // The order of the cases matters: "carpx" matches nothing and is expected to keep the 3 that
  // "carp" reached. Empty text goes back to the top and clears the selection.
  for (const Case& c : cases) {
    list.StartFind(c.text);
    // Waits for the find worker, then applies its result on this thread; until then the list has
    // not moved.
    window.DeliverFound(list);
    EXPECT_EQ(list.Top(), c.top) << std::string(c.text.begin(), c.text.end());
    EXPECT_EQ(list.Selected(), c.selected) << std::string(c.text.begin(), c.text.end());
  }
  // A result that arrives after a newer search started is dropped.
  list.StartFind(u"dove");
  // Makes sure the result for "dove", entry 5, is already posted before the next search starts.
  // Its search number is then out of date, so the top stays at 0, where the empty text left it.
  testing::RecordingListWindow::WaitIdle(list);
  list.StartFind(u"zz");  // finds nothing
  window.DeliverFound(list);
  EXPECT_EQ(list.Top(), 0);
}

// Covers the three ways favourites differ from a title's list: an order in which capitals come
// first, a strip at the right edge for the remove icon, and taps in that strip.
TEST(IndexListModelTest, FavouritesShowTheRemoveIconAndAreFoundWhateverTheirCase) {
  // The favourites file keeps its entries sorted with case: "Zoo" before "apple".
  NavigatorTitle t(4, {NamedList("Words", Words(3))}, {"apple", "Zoo", "Bones"});
  ASSERT_TRUE(t.title->IsFavoritesList(0));
  RecordingListWindow window;
  IndexListModel list(*t.title, window, Look());
  list.Resize(100, 60);
  list.LoadList(u"My Favorites", true);
  const auto page = window.LastPage(list);
  EXPECT_EQ(page->Names(), (std::vector<std::u16string>{u"Bones", u"Zoo", u"apple"}));
  int iconLines = 0;
  for (const platform::DrawCall& c : page->dc.Calls()) {
    // Counts only strokes that begin inside the icon strip; names must end before it.
    if (c.kind == platform::DrawCall::Kind::kLine && c.rect.left >= 100 - kFavoriteIconArea) ++iconLines;
    if (c.kind == platform::DrawCall::Kind::kText) {
      EXPECT_LE(c.rect.right, 100 - kFavoriteIconArea);
    }
  }
  // Three entries with six strokes each.
  EXPECT_EQ(iconLines, 3 * 6);
  for (const auto& [text, top] : std::vector<std::pair<std::u16string, int64_t>>{{u"ap", 2}, {u"zo", 1}, {u"b", 0}}) {
    // Starts away from the answers 2 and 0, so those searches have to move the list.
    list.ScrollTo(1);
    list.StartFind(text);
    window.DeliverFound(list);
    EXPECT_EQ(list.Top(), top);
  }
  // The last search left the top at 0, so y = 16 is entry 1 and x = 97 lies in the icon strip. The
  // tap also selects the entry, which tells the caller which favourite to remove.
  EXPECT_EQ(list.TapAt(100 - 3, 14 + 2), IndexListModel::Tap::kRemoveFavorite);
  EXPECT_EQ(list.Selected(), 1);
  EXPECT_EQ(list.TapAt(100 - 3, 14 * 3 + 2), IndexListModel::Tap::kNothing);  // no entry there
  EXPECT_EQ(list.TapAt(20, 2), IndexListModel::Tap::kOpen);
  list.StopWorkers();
  EXPECT_TRUE(list.WorkersIdle());
}

TEST(IndexListModelTest, UnreadableEntriesAreEmptyLines) {
  NavigatorTitle t(4, {NamedList("Words", Words(4))});
  platform::FailingFileSystem failing(t.fs);
  CTitle title(failing, testing::kNavTitlePath);
  ASSERT_TRUE(title.Open());
  // Set only after Open, which has to read the title successfully; from here on the list's own
  // reads fail.
  failing.FailCall(1, platform::FileErrorCause::kHardIo, true);  // every later call fails
  RecordingListWindow window;
  IndexListModel list(title, window, Look());
  list.Resize(100, 60);
  list.LoadList(u"Words", false);
  // A page is still posted, just without names; LastPage would report a failure if none came.
  EXPECT_TRUE(window.LastPage(list)->Names().empty());
  list.StartFind(u"w");
  EXPECT_FALSE(window.DeliverFound(list));
  list.TapAt(5, 2);
  // The workers swallow read failures, but a read asked for directly reports them by throwing.
  EXPECT_THROW(list.ReadSelected(), TitleReadFailure);
}

// Closing the navigator while both workers run: the workers stop, nothing
// is posted afterwards, and nothing they read outlives them.
TEST(IndexListModelTest, ClosingWhileTheWorkersRun) {
  NavigatorTitle t(4, {NamedList("Words", Words(20000))});
  // Repeated because the outcome depends on timing; the yield in odd rounds gives the workers a
  // chance to get further before the list closes.
  for (int round = 0; round < 20; ++round) {
    RecordingListWindow window;
    {
      // The inner scope destroys the list while the window lives on, so pages posted after the
      // destructor would show up in the count below.
      IndexListModel list(*t.title, window, Look());
      list.Resize(200, 14 * 2000);  // a tall page: many entries to draw
      list.LoadList(u"Words", false);
      // The last of the 20000 entries.
      list.StartFind(u"w19999");
      list.PageDown();
      if (round % 2) std::this_thread::yield();
    }
    const size_t posted = window.PagesWaiting();
    std::this_thread::yield();
    EXPECT_EQ(window.PagesWaiting(), posted);
  }
}

}  // namespace
}  // namespace quorvel
