// qtitle index: entries of a title's lists as JSON, and its errors.
#include <gtest/gtest.h>

#include "tests/platform/temp_dir.h"
#include "tests/qtitle/run_qtitle.h"
#include "tests/titles/index_fixture.h"

namespace quorvel::qtitle {
namespace {

using namespace index_fixture;
using maker::ContentsNode;
using testing::RunQtitle;

// A title of one chapter, so that tests differ just in the format they ask for and the lists they
// add. The format decides how the lists are stored: 4 for the fixture, 2 for the byte-level test
// below.
maker::TitleDescription Description(int format) {
  maker::TitleDescription d;
  d.name = "Atlas";
  d.format = format;
  d.contents = {ContentsNode::Chapter(0, "One")};
  d.chapters = {"one"};
  return d;
}

class IndexCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    title = dir / "Atlas.pdb";
    // Stored chapter numbers start at 1 and the JSON's at 0, so 3 comes back as 2 and 0, no
    // chapter, as -1. A leading byte \x06 stands for the first six characters of the name before:
    // "Anatom" from "Anatomy" plus "ical" reads "Anatomical". \xE9 is a single-byte é that the
    // JSON must give as UTF-8, \xC3\xA9.
    testing::WriteFile(title, TitleWithLists(Description(4), {{"Index", {{"Anatomy", 3, "bones"}, {"\x06ical", 0}}},
                                                              {"Caf\xE9s", {{"Caf\xE9 Bleu", 1}}}}));
    // The favourites lie beside the title under its name plus "_fav". With this file there, a
    // command without --list answers with "My Favorites".
    testing::WriteFile(dir / "Atlas_fav.pdb", FavoritesFile({{"One", 1}}));
  }
  platform::testing::TempDir dir;
  std::string title;
};

// "count" stays the length of the whole list and "index" the place in it, whatever range is asked
// for. Starting at entry 1 must still give "Anatomical", whose first letters come from entry 0. A
// start past the end is an empty range with exit code 0, not an error.
TEST_F(IndexCommandTest, ListsAndRanges) {
  struct Case {
    std::vector<std::string> options;
    std::string json;
  };
  const Case cases[] = {
      {{"--list", "Index"},
       "{\"list\": \"Index\", \"count\": 2, \"entries\": [{\"index\": 0, \"name\": \"Anatomy\", \"chapter\": 2, "
       "\"target\": \"bones\"}, {\"index\": 1, \"name\": \"Anatomical\", \"chapter\": -1, \"target\": \"\"}]}\n"},
      {{"--list", "Index", "--from", "1"},
       "{\"list\": \"Index\", \"count\": 2, \"entries\": [{\"index\": 1, \"name\": \"Anatomical\", \"chapter\": -1, "
       "\"target\": \"\"}]}\n"},
      {{"--list", "Index", "--from", "0", "--count", "1"},
       "{\"list\": \"Index\", \"count\": 2, \"entries\": [{\"index\": 0, \"name\": \"Anatomy\", \"chapter\": 2, "
       "\"target\": \"bones\"}]}\n"},
      {{"--list", "Index", "--from", "5"}, "{\"list\": \"Index\", \"count\": 2, \"entries\": []}\n"},
      {{}, "{\"list\": \"My Favorites\", \"count\": 1, \"entries\": [{\"index\": 0, \"name\": \"One\", \"chapter\": 0, "
           "\"target\": \"\"}]}\n"},
      {{"--list", "Caf\xC3\xA9s"},
       "{\"list\": \"Caf\xC3\xA9s\", \"count\": 1, \"entries\": [{\"index\": 0, \"name\": \"Caf\xC3\xA9 Bleu\", "
       "\"chapter\": 0, \"target\": \"\"}]}\n"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args{"index", title};
    args.insert(args.end(), c.options.begin(), c.options.end());
    args.push_back("--json");
    SCOPED_TRACE(::testing::PrintToString(args));
    const testing::Result r = RunQtitle(args);
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, c.json);
  }
}

// Exit code 2 is for a command line that cannot be used, 1 for a title or list that cannot be
// found. Either way standard output stays empty, so a caller never takes an error for JSON.
TEST_F(IndexCommandTest, Errors) {
  struct Case {
    std::vector<std::string> args;
    int code;
    std::string fragment;
  };
  const Case cases[] = {
      {{"index", "--json"}, 2, "usage"},
      {{"index", title, "--list", "Nowhere", "--json"}, 1, "Nowhere"},
      {{"index", title, "--from", "x", "--json"}, 2, "--from"},
      {{"index", title, "--count", "-1", "--json"}, 2, "--count"},
      {{"index", dir / "missing.pdb", "--json"}, 1, "missing.pdb"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    const testing::Result r = RunQtitle(c.args);
    EXPECT_EQ(r.code, c.code);
    EXPECT_TRUE(r.out.empty());
    EXPECT_NE(r.err.find(c.fragment), std::string::npos) << r.err;
    // One newline in all: even the usage error is a single line.
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  }
}

TEST(IndexCommandFormat2Test, TheIndexAndABadEntry) {
  platform::testing::TempDir dir;
  std::vector<StoredEntry> entries = {{"Alpha", 1}, {"Beta", 2}};
  maker::TitleDescription d = Description(2);
  // The bytes are kept so that one of them can be changed below and the file written again.
  Bytes file = TitleWithLists(d, {{"Index", entries}});
  testing::WriteFile(dir / "T.pdb", file);
  testing::Result r = RunQtitle({"index", dir / "T.pdb", "--json"});
  EXPECT_EQ(r.code, 0) << r.err;
  // With no favourites file beside the title, the list taken by default is the Index.
  EXPECT_NE(r.out.find("{\"list\": \"Index\", \"count\": 2,"), std::string::npos) << r.out;

  // Entry 1's name record byte names a record that does not exist: the
  // entry record is the second-last record of the file.
  const size_t entryRecordEntry = 78 + 8 * (/*records*/ (file[76] << 8 | file[77]) - 2);
  // The record's offset is stored as four bytes, highest first.
  const uint32_t entryOffset = static_cast<uint32_t>(file[entryRecordEntry] << 24 | file[entryRecordEntry + 1] << 16 |
                                                     file[entryRecordEntry + 2] << 8 | file[entryRecordEntry + 3]);
  // Entries are 8 bytes long, so 8 skips entry 0 and 6 picks the byte within entry 1. 0xEE is
  // record 238, far more than this small title has.
  file[entryOffset + 8 + 6] = 0xEE;
  testing::WriteFile(dir / "T.pdb", file);
  r = RunQtitle({"index", dir / "T.pdb", "--json"});
  EXPECT_EQ(r.code, 1);
  // Entry 0 is still good, yet nothing of the list may be printed once entry 1 fails.
  EXPECT_TRUE(r.out.empty());
  EXPECT_NE(r.err.find("does not exist"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace quorvel::qtitle
