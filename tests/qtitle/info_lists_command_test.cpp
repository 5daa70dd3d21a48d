// qtitle info's "lists": what the Index navigator offers, with entry counts.
#include <gtest/gtest.h>

#include "tests/platform/temp_dir.h"
#include "tests/qtitle/run_qtitle.h"
#include "tests/titles/index_fixture.h"

namespace quorvel::qtitle {
namespace {

using namespace index_fixture;

// Cuts the output from the "lists" member to its end, closing brace and newline included, so the
// cases need not repeat the members before it. This relies on "lists" being the last member.
// Without it the result is empty and the comparison fails with a readable message.
std::string ListsOf(const std::string& out) {
  const size_t at = out.find("\"lists\": ");
  return at == std::string::npos ? "" : out.substr(at);
}

// Favourites come first when there are any, then the title's own lists in stored order.
TEST(InfoListsCommandTest, ListsInNavigatorOrder) {
  struct Case {
    const char* what;
    int format;
    bool favorites;
    std::string lists;
  };
  const Case cases[] = {
      {"format 2 with index and favourites", 2, true,
       "\"lists\": [{\"name\": \"My Favorites\", \"favorites\": true, \"entries\": 1}, "
       "{\"name\": \"Index\", \"favorites\": false, \"entries\": 2}]}\n"},
      {"format 3 with index only", 3, false, "\"lists\": [{\"name\": \"Index\", \"favorites\": false, \"entries\": 2}]}\n"},
      {"format 4 directory and favourites", 4, true,
       "\"lists\": [{\"name\": \"My Favorites\", \"favorites\": true, \"entries\": 1}, "
       "{\"name\": \"Index\", \"favorites\": false, \"entries\": 2}, "
       "{\"name\": \"Places\", \"favorites\": false, \"entries\": 1}]}\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new folder for each case: the favourites file of the first would otherwise lie beside the
    // second case's title and add a list to it.
    platform::testing::TempDir dir;
    maker::TitleDescription d;
    d.name = "Atlas";
    d.format = c.format;
    d.contents = {maker::ContentsNode::Chapter(0, "One")};
    d.chapters = {"one"};
    // The same two lists are given for each format, but "Places" is expected from format 4 alone;
    // formats 2 and 3 offer just the Index.
    testing::WriteFile(dir / "Atlas.pdb",
                       TitleWithLists(d, {{"Index", {{"a"}, {"b"}}}, {"Places", {{"Paris"}}}}));
    if (c.favorites) testing::WriteFile(dir / "Atlas_fav.pdb", FavoritesFile({{"One"}}));
    const testing::Result r = testing::RunQtitle({"info", dir / "Atlas.pdb", "--json"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(ListsOf(r.out), c.lists);
  }
}

}  // namespace
}  // namespace quorvel::qtitle
