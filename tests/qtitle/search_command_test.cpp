// qtitle index-library and qtitle search on a device folder of maker
// titles: the summary, the ranked hits with their display positions, the
// books imported into the reader's cache searched with them, and the
// queries and options that are refused.
#include <gtest/gtest.h>

#include <filesystem>

#include "import/imported_title_cache.h"
#include "maker/title_writer.h"
#include "notes/annotation_rec.h"
#include "notes/notes_context.h"
#include "platform/device_folder.h"
#include "platform/host_file_system.h"
#include "platform/object_store_sqlite.h"
#include "tests/platform/scoped_env.h"
#include "tests/platform/temp_dir.h"
#include "tests/qtitle/run_qtitle.h"

namespace quorvel::qtitle {
namespace {

// Runs qtitle index-library and qtitle search in-process on a small device folder and checks exit
// code, standard output and standard error separately. The fixture writes two titles, with IDs 1
// and 2, before each test, but no index, so a test that goes straight to Search also relies on
// that command making the index itself. Both commands work on the same device folder, and
// index-library's counts depend on what the run before it left there. The expected JSON is tied to
// the chapter texts in SetUp and to the captions built here from "Jonah" and the chapter's index
// plus one, so changing either breaks the exact comparisons.
maker::Bytes Title(const std::string& name, uint32_t id, std::vector<std::string> chapters) {
  maker::TitleDescription d;
  d.name = name;
  d.format = 2;
  d.titleId = id;
  for (size_t k = 0; k < chapters.size(); ++k) {
    d.contents.push_back(maker::ContentsNode::Chapter(static_cast<uint16_t>(k), "Jonah " + std::to_string(k + 1)));
  }
  d.chapters = std::move(chapters);
  return maker::WriteTitle(d).file;
}

class SearchCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // WriteFile makes no folders and reports no failure, so without this the titles would be lost
    // silently.
    std::filesystem::create_directories(device + "/files/My Documents");
    // The literal is split after \x19 because C, a and f are hex digits and would otherwise be
    // read as part of the escape. The accented letter is the single byte E9 here, but two bytes of
    // UTF-8 in the JSON snippet.
    testing::WriteFile(device + "/files/My Documents/KJV.pdb",
                       Title("King James Bible", 1,
                             {"Now the word of the Lord came unto Jonah.",
                              "\x19" "Caf\xE9\x1A: the Lord had prepared a great fish to swallow up Jonah."}));
    // Shares the word "fish" with the first title, so a search for it has more than one possible
    // hit for --limit to cut.
    testing::WriteFile(device + "/files/My Documents/Other.pdb", Title("Other", 2, {"No fish here but a cafe."}));
  }
  // The device comes first and the test's own arguments follow in their given order, which the
  // tests of dashes and "--" depend on.
  testing::Result Search(std::vector<std::string> extra) {
    std::vector<std::string> args = {"search", "--device", device};
    args.insert(args.end(), extra.begin(), extra.end());
    return testing::RunQtitle(args);
  }
  // Must stay the first member: device and cacheHome are initialised from it, and being destroyed
  // in reverse order they go before the folder does.
  platform::testing::TempDir dir;
  std::string device = dir / "device";
  platform::testing::ScopedEnv cacheHome{"XDG_CACHE_HOME", dir / "cache"};  // never the user's own imported books
};

TEST_F(SearchCommandTest, IndexesOnlyWhatChanged) {
  testing::Result r = testing::RunQtitle({"index-library", "--device", device, "--json"});
  // A failed command stops the test here and shows its error output, before its JSON is taken
  // apart.
  ASSERT_EQ(r.code, 0) << r.err;
  // The comparison stops before "bytes", whose value is not fixed by the test. If that field were
  // absent, find would give npos, substr the whole output, and the comparison would fail.
  EXPECT_EQ(r.out.substr(0, r.out.find(", \"bytes\"")),
            "{\"titles\": 2, \"indexed\": 2, \"removed\": 0, \"unchanged\": 0, \"failed\": 0");
  // Progress goes to standard error, so that standard output holds nothing but JSON.
  EXPECT_NE(r.err.find("indexing 2 of 2 titles"), std::string::npos) << r.err;
  std::filesystem::remove(device + "/files/My Documents/Other.pdb");
  r = testing::RunQtitle({"index-library", "--device", device, "--json"});
  ASSERT_EQ(r.code, 0) << r.err;
  // A removed title is not counted in "titles": the 1 is made up of 0 indexed and 1 unchanged.
  EXPECT_EQ(r.out.substr(0, r.out.find(", \"bytes\"")),
            "{\"titles\": 1, \"indexed\": 0, \"removed\": 1, \"unchanged\": 1, \"failed\": 0");
}

TEST_F(SearchCommandTest, ABookTheReaderImportedIsSearchedWithTheRestUntilItsTitleGoes) {
  std::filesystem::create_directories(dir / "books");
  dir.Write("books/Whalers.txt", "A great fish, said the whalers of Nantucket.\n");
  platform::HostFileSystem host;
  const std::string title =
      importer::ImportIntoCache(host, importer::ImportCacheFolder(), dir / "books/Whalers.txt").titlePath;
  // rfind with start 0 can match only at the beginning, so this is a prefix test. It stops the
  // test before the removal below could touch a file outside the temporary folder.
  ASSERT_EQ(title.rfind(dir / "cache/quorvel/imported/", 0), 0u) << title;

  testing::Result r = testing::RunQtitle({"index-library", "--device", device, "--json"});
  ASSERT_EQ(r.code, 0) << r.err;
  // Three titles: the two on the device and the imported one, found with no extra option.
  EXPECT_EQ(r.out.substr(0, r.out.find(", \"bytes\"")),
            "{\"titles\": 3, \"indexed\": 3, \"removed\": 0, \"unchanged\": 0, \"failed\": 0");
  r = Search({"Nantucket", "--json"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("\"title\": \"Whalers\""), std::string::npos) << r.out;
  // An imported book is reported by its host path, while a device title is reported by its device
  // path with backslashes.
  EXPECT_NE(r.out.find("\"file\": \"" + title + "\""), std::string::npos) << r.out;
  r = Search({"\"great fish\"", "--json"});
  EXPECT_NE(r.out.find("King James Bible"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Whalers"), std::string::npos) << r.out;

  // Only the cached title goes; books/Whalers.txt stays. The index must therefore follow the title
  // and not the text it was made from.
  std::filesystem::remove(title);
  r = testing::RunQtitle({"index-library", "--device", device, "--json"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out.substr(0, r.out.find(", \"bytes\"")),
            "{\"titles\": 2, \"indexed\": 0, \"removed\": 1, \"unchanged\": 2, \"failed\": 0");
  EXPECT_EQ(Search({"Nantucket", "--json"}).out, "[]\n");
}

TEST_F(SearchCommandTest, HitsAreRankedWithTheirDisplayPositions) {
  // An annotation before the hit moves it by its marker, as `qtitle chapter
  // --device` shows the chapter.
  {
    // The inner block closes the store before any qtitle command opens the same device.
    const platform::DeviceFolder folder = platform::DeviceFolder::Open(device);
    platform::SqliteObjectStore store(folder.SystemDbPath());
    NotesContext notes(store, NotesProgram::kReader);
    ASSERT_TRUE(CAnnotationRec::OpenDb(notes));
    CAnnotationRec a(notes);
    // The note is tied to the title by its name, not by its file name KJV.pdb.
    a.titleName = u"King James Bible";
    a.chapter = 1;
    a.position = 2;
    // Has "fish" but not "great fish": the phrase search below must give the chapter alone, and
    // the one-word search must give the note too.
    a.text = u"a note about the fish";
    ASSERT_TRUE(a.Write());
    CAnnotationRec::CloseDb(notes);
  }
  testing::Result r = Search({"\"great fish\"", "--json"});
  ASSERT_EQ(r.code, 0) << r.err;
  const testing::Result chapter =
      testing::RunQtitle({"chapter", device + "/files/My Documents/KJV.pdb", "1", "--json", "--device", device});
  ASSERT_EQ(chapter.code, 0) << chapter.err;
  // The text as JSON: "\u0019Caf\u00e9..." - the position counts bytes of the display text.
  const std::string display = "\x19" "Caf\xE9\x1A: the Lord had prepared a great fish";
  // "great" starts at byte 32 of the display text, counting both control bytes and the accented
  // letter as one byte each, so the expected position is 33.
  const size_t position = display.find("great") + 1;  // the marker at 2 comes first
  // The rank is copied out of the output itself, so its value is not checked; 8 is the length of
  // the text "rank": with its quotes and following space. All the rest must match exactly, which
  // also proves that there is a single hit.
  EXPECT_EQ(r.out, "[{\"title\": \"King James Bible\", \"titleId\": 1, \"file\": \"\\\\My Documents\\\\KJV.pdb\", "
                   "\"chapter\": 1, \"chapterName\": \"Jonah 2\", \"position\": " + std::to_string(position) +
                   ", \"snippet\": \"Caf\xC3\xA9: the Lord had prepared a [great fish] to swallow up Jonah.\", "
                   "\"rank\": " + r.out.substr(r.out.find("\"rank\": ") + 8, r.out.find(", \"kind\"") - r.out.find("\"rank\": ") - 8) +
                   ", \"kind\": \"chapter\"}]\n");

  r = Search({"fish", "--json"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("\"kind\": \"annotation\""), std::string::npos) << r.out;
  r = Search({"fish", "--notes", "--json"});
  EXPECT_EQ(r.out.find("\"kind\": \"chapter\""), std::string::npos) << r.out;
  r = Search({"cafe", "--title", "2", "--json"});
  EXPECT_NE(r.out.find("\"title\": \"Other\""), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("King James"), std::string::npos) << r.out;
  r = Search({"fish", "--limit", "1", "--json"});
  // This text stands between two hits in the array, so its absence means at most one was printed.
  EXPECT_EQ(r.out.find("}, {"), std::string::npos) << r.out;
  r = Search({"whale", "--json"});
  // Finding nothing is a success with an empty array, not an error.
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.out, "[]\n");
}

TEST_F(SearchCommandTest, WhatCannotBeUnderstoodIsRefusedWithAMessage) {
  // Code 1 is for a query that cannot be used, code 2 for wrong or missing arguments, such as a
  // search without --json.
  const struct {
    std::vector<std::string> args;
    int code;
    std::string err;
  } cases[] = {
      {{"...!?", "--json"}, 1, "qtitle search: the query has no word to search for\n"},
      {{"\"great fish", "--json"}, 1, "qtitle search: a quotation mark is not closed\n"},
      {{std::string(10000, 'w'), "--json"}, 1, "qtitle search: the query is too long (10000 characters; at most 1000)\n"},
      {{"fish OR", "--json"}, 1, "qtitle search: OR needs a word on each side\n"},
      {{"fish"}, 2, "qtitle search: usage: qtitle search [--device DIR] QUERY [--title ID] [--notes] [--limit N] --json\n"},
      {{"fish", "--limit", "0", "--json"}, 2, "qtitle search: --limit must be a number from 1 to 10000, not '0'\n"},
      {{"fish", "--title", "x", "--json"}, 2,
       "qtitle search: --title must be a title ID (a number from 0 to 4294967295), not 'x'\n"},
  };
  for (const auto& c : cases) {
    const testing::Result r = Search(c.args);
    // Shortened because one of the queries is 10000 characters long.
    EXPECT_EQ(r.code, c.code) << c.args[0].substr(0, 20);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.out, "");
  }
}

// A query that begins with "-" is the query where one may stand, and all
// after "--" is the query; an unknown option elsewhere is still refused.
TEST_F(SearchCommandTest, AQueryMayBeginWithADash) {
  const struct {
    std::vector<std::string> args;
    int code;
    bool found;  // the King James Bible's fish
  } cases[] = {
      {{"-fish", "--json"}, 0, true},
      {{"--json", "-fish"}, 0, true},
      {{"--json", "--", "-fish"}, 0, true},
      {{"--json", "--", "--fish"}, 0, true},
      {{"--json", "--", "-h"}, 0, false},  // a query, not a request for help
      {{"--json", "--fish"}, 2, false},    // "--..." before "--" is an option
      {{"fish", "-x", "--json"}, 2, false},
      {{"-fish", "-x", "--json"}, 2, false},
      {{"--json", "--", "fish", "--notes"}, 2, false},  // two queries
  };
  for (const auto& c : cases) {
    const testing::Result r = Search(c.args);
    std::string shown;
    for (const std::string& a : c.args) shown += a + " ";
    EXPECT_EQ(r.code, c.code) << shown << r.err;
    EXPECT_EQ(r.out.find("King James Bible") != std::string::npos, c.found) << shown << r.out;
    // With "-h" as the query, this tells an empty result from help text, which would also end with
    // code 0.
    if (c.code == 0 && !c.found) EXPECT_EQ(r.out, "[]\n") << shown;
    if (c.code == 2) EXPECT_NE(r.err.find("usage: qtitle search"), std::string::npos) << shown << r.err;
  }
}

TEST_F(SearchCommandTest, ADamagedIndexIsBuiltAgainWithAMessage) {
  // Makes the index first, so that the next step damages an existing one.
  ASSERT_EQ(testing::RunQtitle({"index-library", "--device", device, "--json"}).code, 0);
  dir.Write("device/search.db", std::string(8192, '\x7f'));
  const testing::Result r = Search({"fish", "--json"});
  // Damage is not a failure: the message goes to standard error and the hits still come, with code
  // 0.
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.err.find("qtitle search: " + device + "/search.db is damaged"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("built again"), std::string::npos) << r.err;
  EXPECT_NE(r.out.find("King James Bible"), std::string::npos);
}

TEST_F(SearchCommandTest, HelpNamesBothCommands) {
  const testing::Result help = testing::RunQtitle({"--help"});
  EXPECT_NE(help.out.find("qtitle index-library [--device DIR] [--json]"), std::string::npos);
  EXPECT_NE(help.out.find("qtitle search [--device DIR] QUERY [--title ID] [--notes] [--limit N] --json"),
            std::string::npos);
  // Help is given although the query and --json are missing.
  EXPECT_EQ(testing::RunQtitle({"search", "--help"}).code, 0);
  EXPECT_EQ(testing::RunQtitle({"index-library", "--bogus"}).code, 2);
}

}  // namespace
}  // namespace quorvel::qtitle
