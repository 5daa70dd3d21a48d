// Titles built from sources with qtitle build, read back with qtitle
// chapter and qtitle index: the links (inside the title, to the other
// title by name and by ID, to the web, to a title not installed), link
// targets, index lists and favourites come back exactly as written.
#include <gtest/gtest.h>

#include "platform/host_file_system.h"
#include "tests/platform/temp_dir.h"
#include "tests/qtitle/run_qtitle.h"
#include "titles/title.h"

namespace quorvel::qtitle {
namespace {

using testing::RunQtitle;

// Builds two small titles from source text, then reads them back with the chapter, index and info
// commands and compares the JSON with what the sources say. Alpha holds the links, lists and
// favourites under test; Beta is the title it links to by name and by ID. The fixture builds both
// into one folder before each test, so the sources, the expected offsets and the expected lists
// have to be changed together. One test also opens Alpha through CTitle, to look at its intro
// record directly.
const char kAlpha[] =
    "\\title Alpha\n\\format 4\n\\id 7\n\\intro Hello.\n\n\\book Alpha\n"
    "\\chapter One\n"
    "\\target[1]{top}{Top}Hi \\b{there}. \\link{Next}{Two#mid} \\web{Web}{http://a.example/}\n"
    "\\index{Cedar}\\index[Places]{Oslo}\n"
    "\\favorite\n"
    "\\chapter Two\n"
    "A \\target{mid}b \\link{back}{-1#top} \\link{beta}{Beta::1} \\link{id}{#1001::0#x} \\link{gone}{Gamma::0}\n"
    "\\entry{Apple}{Two#mid}\n"
    "\\entry[Places]{Bergen}{One}\n"
    "\\favorite\n";

// ID 1001 and target x in B0 are what Alpha's link by ID names. B1 has an index entry but no
// favourite, so Beta covers a title without a favourites list.
const char kBeta[] =
    "\\title Beta\n\\format 2\n\\id 1001\n\\book Beta\n"
    "\\chapter B0\n\\target{x}x\n"
    "\\chapter B1\ny\\index{Birch}\n";

class SourceRoundTrip : public ::testing::Test {
 protected:
  void SetUp() override {
    dir.Write("Alpha.qts", kAlpha);
    dir.Write("Beta.qts", kBeta);
    // Alpha is built while Beta.pdb does not exist yet, so its links to Beta must be accepted
    // unresolved. By the time the tests read Alpha both titles are in the folder.
    for (const char* name : {"Alpha", "Beta"}) {
      const testing::Result r =
          RunQtitle({"build", dir / (std::string(name) + ".qts"), "-o", dir / (std::string(name) + ".pdb")});
      // A fatal failure in SetUp keeps the test body from running on titles that were not built.
      ASSERT_EQ(r.code, 0) << r.err;
    }
  }
  platform::testing::TempDir dir;
};

TEST_F(SourceRoundTrip, ChaptersAndListsComeBack) {
  struct Case {
    std::vector<std::string> args;
    std::string json;
  };
  const Case cases[] = {
      {{"chapter", dir / "Alpha.pdb", "0", "--json"},
       "{\"chapter\": 0, \"number\": 1, \"caption\": \"One\", "
       "\"text\": \"Hi \\u001athere\\u0019. \\u001a\\u001eNext\\u0019 "
       "\\u001a\\u001e\\u001f\\u00020000FFWeb\\u0019\\u001f\\u0004 \", "
       "\"links\": [{\"kind\": 2, \"title\": \"\", \"chapter\": 2, \"target\": \"mid\", \"offset\": 14, \"length\": 4}, "
       "{\"kind\": 3, \"title\": \"http://a.example/\", \"chapter\": 0, \"target\": \"\", \"offset\": 30, \"length\": 3}], "
       "\"targets\": [{\"kind\": 1, \"label\": \"Top\", \"name\": \"top\", \"offset\": 0}, "
       "{\"kind\": 0, \"label\": \"\", \"name\": \"@1\", \"offset\": 37}, "
       "{\"kind\": 0, \"label\": \"\", \"name\": \"@2\", \"offset\": 37}], "
       "\"annotations\": []}\n"},
      // The link to Gamma, which is not installed, shows as plain text.
      {{"chapter", dir / "Alpha.pdb", "1", "--json"},
       "{\"chapter\": 1, \"number\": 2, \"caption\": \"Two\", "
       "\"text\": \"A b \\u001a\\u001eback\\u0019 \\u001a\\u001ebeta\\u0019 \\u001a\\u001eid\\u0019   gone\\u0019\", "
       "\"links\": [{\"kind\": 2, \"title\": \"\", \"chapter\": 1, \"target\": \"top\", \"offset\": 6, \"length\": 4}, "
       "{\"kind\": 2, \"title\": \"Beta\", \"chapter\": 2, \"target\": \"\", \"offset\": 14, \"length\": 4}, "
       "{\"kind\": 2, \"title\": \"#1001\", \"chapter\": 1, \"target\": \"x\", \"offset\": 22, \"length\": 2}], "
       "\"targets\": [{\"kind\": 0, \"label\": \"\", \"name\": \"mid\", \"offset\": 2}], "
       "\"annotations\": []}\n"},
      {{"index", dir / "Alpha.pdb", "--json"},
       "{\"list\": \"My Favorites\", \"count\": 2, \"entries\": ["
       "{\"index\": 0, \"name\": \"One\", \"chapter\": 0, \"target\": \"\"}, "
       "{\"index\": 1, \"name\": \"Two\", \"chapter\": 1, \"target\": \"\"}]}\n"},
      {{"index", dir / "Alpha.pdb", "--list", "Index", "--json"},
       "{\"list\": \"Index\", \"count\": 2, \"entries\": ["
       "{\"index\": 0, \"name\": \"Apple\", \"chapter\": 1, \"target\": \"mid\"}, "
       "{\"index\": 1, \"name\": \"Cedar\", \"chapter\": 0, \"target\": \"@1\"}]}\n"},
      {{"index", dir / "Alpha.pdb", "--list", "Places", "--json"},
       "{\"list\": \"Places\", \"count\": 2, \"entries\": ["
       "{\"index\": 0, \"name\": \"Bergen\", \"chapter\": 0, \"target\": \"\"}, "
       "{\"index\": 1, \"name\": \"Oslo\", \"chapter\": 0, \"target\": \"@2\"}]}\n"},
      {{"index", dir / "Beta.pdb", "--json"},
       "{\"list\": \"Index\", \"count\": 1, \"entries\": ["
       "{\"index\": 0, \"name\": \"Birch\", \"chapter\": 1, \"target\": \"@1\"}]}\n"},
  };
  for (const Case& c : cases) {
    // Without --list the command shows the title's first list: the favourites for Alpha, but Index
    // for Beta, which has none.
    const testing::Result r = RunQtitle(c.args);
    ASSERT_EQ(r.code, 0) << r.err;
    // The whole output is compared, so a new field or another field order in the JSON fails here.
    EXPECT_EQ(r.out, c.json) << c.args[0] << " " << c.args[2];
  }
}

TEST_F(SourceRoundTrip, ListsIntroAndFavouritesFile) {
  const testing::Result r = RunQtitle({"info", dir / "Alpha.pdb", "--json"});
  ASSERT_EQ(r.code, 0) << r.err;
  // The comma after the number keeps 20 or 21 from matching as 2.
  EXPECT_NE(r.out.find("\"chapterCount\": 2,"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\"lists\": [{\"name\": \"My Favorites\", \"favorites\": true, \"entries\": 2}, "
                       "{\"name\": \"Index\", \"favorites\": false, \"entries\": 2}, "
                       "{\"name\": \"Places\", \"favorites\": false, \"entries\": 2}]"),
            std::string::npos)
      << r.out;

  platform::HostFileSystem fs;
  CTitle alpha(fs, dir / "Alpha.pdb");
  ASSERT_TRUE(alpha.Open()) << alpha.LastError();
  const uint16_t introText = alpha.GetHeader().introTextRecord;
  // The intro is expected in the last record. Asserting it also proves the number is in range
  // before ReadRecord uses it.
  ASSERT_EQ(introText, alpha.GetRecordCount() - 1);
  std::unique_ptr<platform::IFile> file = fs.OpenRead(dir / "Alpha.pdb");
  const std::vector<uint8_t> text = alpha.ReadRecord(*file, introText);
  // The line break that ends the \intro line in the source is not part of the text.
  EXPECT_EQ(std::string(text.begin(), text.end()), "Hello.");

  // Beta has no favourites: no file is made for it.
  EXPECT_TRUE(fs.Exists(dir / "Alpha_fav.pdb"));
  // Alpha_fav.pdb and no Beta_fav.pdb: the second file depends on \favorite in the source, and its
  // name on that of the output.
  EXPECT_FALSE(fs.Exists(dir / "Beta_fav.pdb"));
}

TEST_F(SourceRoundTrip, FavouritesNeedAPdbName) {
  const testing::Result r = RunQtitle({"build", dir / "Alpha.qts", "-o", dir / "Alpha.title"});
  EXPECT_NE(r.code, 0);
  EXPECT_NE(r.err.find("needs a file name ending in .pdb"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace quorvel::qtitle
