// The navigator dialog without widgets: the chooser for each kind of
// title, the entry shown first, the Find box and what OK hands back.
#include <gtest/gtest.h>

#include "navigator/index_dialog_model.h"
#include "navigator/index_list_model.h"
#include "tests/navigator/navigator_fixture.h"

namespace quorvel {
namespace {

using testing::NamedList;
using testing::NavigatorTitle;

// Each case builds a title and compares the whole chooser, then asks the model about the entries
// after "Contents", which comes first in every case.
TEST(IndexDialogModelTest, ChooserAndFirstEntry) {
  struct Case {
    const char* what;
    int format;
    std::vector<maker::IndexListDescription> lists;
    std::vector<std::string> favorites;
    uint16_t flags;
    std::u16string preset;
    std::vector<std::u16string> chooser;
    int initial;
  };
  // The last three cases pin down the order: favourites come before the title's own lists, a
  // remembered name picks its own position (Words is 2, although Places is 1), and a remembered
  // name the title lacks falls back to 0. The unnamed list of format 3 is shown as "Index".
  const Case cases[] = {
      {"format 2 without lists", 2, {}, {}, 0, u"", {u"Contents"}, 0},
      {"format 2 opening on its index: nothing to open on", 2, {}, {}, maker::kOpensOnIndexFlag, u"", {u"Contents"}, 0},
      {"format 3 with favourites and an index", 3, {NamedList("", {"a"})}, {"One"}, 0, u"",
       {u"Contents", u"My Favorites", u"Index"}, 0},
      {"format 3 opening on its index", 3, {NamedList("", {"a"})}, {}, maker::kOpensOnIndexFlag, u"",
       {u"Contents", u"Index"}, 1},
      {"format 4 lists after the favourites", 4, {NamedList("Places", {"a"}), NamedList("Words", {"b"})}, {"One"},
       0, u"", {u"Contents", u"My Favorites", u"Places", u"Words"}, 0},
      {"the list used last time", 4, {NamedList("Places", {"a"}), NamedList("Words", {"b"})}, {}, maker::kOpensOnIndexFlag,
       u"Words", {u"Contents", u"Places", u"Words"}, 2},
      {"a list the title lacks", 4, {NamedList("Places", {"a"})}, {}, 0, u"Words", {u"Contents", u"Places"}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    NavigatorTitle t(c.format, c.lists, c.favorites, c.flags);
    IndexDialogModel model(*t.title, c.preset);
    EXPECT_EQ(model.Chooser(), c.chooser);
    EXPECT_EQ(model.InitialEntry(), c.initial);
    // Starts at 1 because entry 0 is the contents tree, not a list.
    for (int k = 1; k < static_cast<int>(c.chooser.size()); ++k) {
      EXPECT_EQ(model.IsFavorites(k), c.chooser[size_t(k)] == u"My Favorites") << k;
      EXPECT_EQ(model.ListName(k), c.chooser[size_t(k)]);
    }
  }
}

// Buttons carry capitals but the text grows in lower case. The deletions go "car", "ca", "c", "",
// and one more on empty text leaves it empty.
TEST(IndexDialogModelTest, LetterButtonsAndDel) {
  NavigatorTitle t(4, {});
  IndexDialogModel model(*t.title, u"");
  EXPECT_EQ(model.AppendLetter(u'C'), u"c");
  model.AppendLetter(u'A');
  EXPECT_EQ(model.AppendLetter(u'R'), u"car");
  EXPECT_EQ(model.DeleteLast(), u"ca");
  model.DeleteLast();
  model.DeleteLast();
  EXPECT_EQ(model.DeleteLast(), u"");
}

TEST(IndexDialogModelTest, OkHandsBackTheChapterAndTarget) {
  NavigatorTitle t(4, {NamedList("Words", {"alpha", "beta", "gamma", "delta"})});
  testing::RecordingListWindow window;
  IndexListModel list(*t.title, window, {});
  list.Resize(100, 100);
  IndexDialogModel model(*t.title, u"");
  ASSERT_EQ(model.Chooser().size(), 2u);
  // The chooser entry is turned into a list name and a favourites flag, the two things LoadList
  // needs; ChooseEntry later reads the selection from this same list.
  list.LoadList(model.ListName(1), model.IsFavorites(1));

  EXPECT_FALSE(model.ChooseEntry(1, list));  // nothing selected
  EXPECT_FALSE(model.Result().ok);
  // NamedList gives entry k chapter k % 3 and, for odd k, the target "t" plus k; so 3 leads to
  // chapter 0 and "t3".
  list.Select(3);  // "delta": chapter 0, target "t3"
  ASSERT_TRUE(model.ChooseEntry(1, list));
  EXPECT_EQ(model.Result().selection, u"Words");
  EXPECT_EQ(model.Result().chapter, 0);
  EXPECT_EQ(model.Result().targetName, u"t3");

  // A chapter picked in the tree replaces the earlier result completely: the target "t3" must not
  // linger, and the largest 16-bit number comes back as given.
  ASSERT_TRUE(model.ChooseChapter(0, 65535));
  EXPECT_EQ(model.Result().selection, u"Contents");
  EXPECT_EQ(model.Result().chapter, 65535);
  EXPECT_EQ(model.Result().targetName, u"");
  // Lets the list's workers finish before the list and the window they post to are destroyed.
  testing::RecordingListWindow::WaitIdle(list);
}

}  // namespace
}  // namespace quorvel
