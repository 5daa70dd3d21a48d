// The dialogs' sorted lists: order, selection and the exact-text search.
#include <gtest/gtest.h>

#include "notes/bookmark_item_list.h"
#include "tests/notes/bookmark_fixture.h"

namespace quorvel {
namespace {

using testing::TextsOf;
using Texts = std::vector<std::u16string>;

TEST(BookmarkItemList, SortsWithoutRegardToCaseAndKeepsTheSelectedItem) {
  BookmarkItemList list;
  list.Add(u"work", 1);
  // Selects "work" while it is alone. The later inserts of "Home" and "<All Categories>" push it
  // from index 0 to 2, and the selection has to move along.
  list.Select(0);
  EXPECT_EQ(list.Add(u"Home", 2), 0);
  EXPECT_EQ(list.Add(u"Work", 3), 2);  // after the equal "work"
  EXPECT_EQ(list.Add(u"<All Categories>", -1), 0);
  EXPECT_EQ(TextsOf(list), (Texts{u"<All Categories>", u"Home", u"work", u"Work"}));
  ASSERT_NE(list.Selected(), nullptr);
  EXPECT_EQ(list.Selected()->value, 1);

  list.Remove(0);
  EXPECT_EQ(list.Selected()->value, 1);
  // Removing the selected item clears the selection; it does not pass to a neighbour.
  list.Remove(list.Selection());
  EXPECT_EQ(list.Selected(), nullptr);
  list.Remove(7);  // nothing there
  EXPECT_EQ(TextsOf(list), (Texts{u"Home", u"Work"}));
  // Two items are left, so index 2 is just past the end and selects nothing.
  list.Select(2);
  EXPECT_EQ(list.Selection(), BookmarkItemList::kNone);
}

// Case is ignored but the whole text must match, so "Unfile" does not find "Unfiled".
TEST(BookmarkItemList, ExactSearchStartsAtTheSecondItemAndWraps) {
  struct Case {
    Texts items;
    std::u16string text;
    int found;
  };
  const Case cases[] = {
      {{u"Unfiled", u"unfiled", u"Work"}, u"UNFILED", 1},  // the first item comes last
      {{u"Unfiled", u"Work"}, u"unfiled", 0},
      {{u"Home", u"Unfiled"}, u"Unfiled", 1},
      {{u"Home", u"Unfiled"}, u"Unfile", BookmarkItemList::kNone},
      {{}, u"Unfiled", BookmarkItemList::kNone},
  };
  for (const Case& c : cases) {
    BookmarkItemList list;
    // The items are written in sorted order already, so Add keeps them at the indices the cases
    // expect.
    for (size_t i = 0; i < c.items.size(); ++i) list.Add(c.items[i], static_cast<int32_t>(i));
    EXPECT_EQ(list.FindExact(c.text), c.found) << c.items.size();
  }
}

}  // namespace
}  // namespace quorvel
