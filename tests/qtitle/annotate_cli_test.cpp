// qtitle annotate and qtitle annotations on a device folder.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "tests/platform/temp_dir.h"
#include "tests/qtitle/run_qtitle.h"

namespace quorvel::qtitle {
namespace {

using testing::RunQtitle;

// Runs the annotate and annotations commands against scratch device folders and checks exit code,
// output and error text. Annotate is the way in for notes that must succeed: it returns the
// printed id, which the tests then splice into the JSON they expect or into SQL. Notes pass from
// one command to the next only through the device folder, whose system.db some tests damage in
// between to see how the commands report it.
std::string Annotate(const std::string& device, const std::string& title, const std::string& chapter,
                     const std::string& position, const std::string& text) {
  const auto r = RunQtitle({"annotate", "--device", device, title, chapter, position, text});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_FALSE(r.out.empty());
  EXPECT_EQ(r.out.back(), '\n');
  // Drops the closing newline, leaving the bare id that can be pasted into expected JSON.
  return r.out.substr(0, r.out.size() - 1);
}

TEST(AnnotateCommand, AddsAnnotationsThatAreListedInKeyOrder) {
  platform::testing::TempDir dir;
  const std::string device = dir / "new device";  // made on first use
  // The note at position 10 is added before the one at 2, so neither insertion order nor comparing
  // the digits as text (where "10" sorts before "2") would give the expected listing.
  const std::string late = Annotate(device, "Atlas", "3", "10", "caf\xC3\xA9 \"quoted\"");
  const std::string early = Annotate(device, "Atlas", "3", "2", "first");
  const std::string other = Annotate(device, "atlas", "4", "-1", "other chapter");
  EXPECT_TRUE(std::filesystem::is_directory(device + "/files"));
  EXPECT_TRUE(std::filesystem::exists(device + "/system.db"));

  const auto all = RunQtitle({"annotations", "--device", device, "--json"});
  ASSERT_EQ(all.code, 0) << all.err;
  // The accented letter comes back as its raw UTF-8 bytes, while the quotes in the text gain a
  // backslash.
  EXPECT_EQ(all.out, "[{\"id\": " + early + ", \"title\": \"Atlas\", \"chapter\": 3, \"position\": 2, \"text\": \"first\"}, "
                     "{\"id\": " + late + ", \"title\": \"Atlas\", \"chapter\": 3, \"position\": 10, "
                     "\"text\": \"caf\xC3\xA9 \\\"quoted\\\"\"}, "
                     "{\"id\": " + other + ", \"title\": \"atlas\", \"chapter\": 4, \"position\": -1, "
                     "\"text\": \"other chapter\"}]\n");

  const auto one = RunQtitle({"annotations", "--device", device, "--title", "Atlas", "--chapter", "3", "--json"});
  ASSERT_EQ(one.code, 0) << one.err;
  EXPECT_EQ(one.out.find("other chapter"), std::string::npos);
  EXPECT_NE(one.out.find("\"id\": " + early), std::string::npos);
  EXPECT_NE(one.out.find("\"id\": " + late), std::string::npos);

  // A filter that matches nothing is a success with an empty array, not an error.
  const auto none = RunQtitle({"annotations", "--device", device, "--title", "Atlas", "--chapter", "0", "--json"});
  ASSERT_EQ(none.code, 0) << none.err;
  EXPECT_EQ(none.out, "[]\n");
}

TEST(AnnotateCommand, TheKeysLargestAndSmallestPositionsComeBackAsWritten) {
  platform::testing::TempDir dir;
  const std::string device = dir / "dev";
  // Both values fill all 8 characters of the key's position: 99999999 has eight digits, -9999999 a
  // sign and seven digits.
  Annotate(device, "T", "1", "99999999", "last");
  Annotate(device, "T", "1", "-9999999", "first");
  const auto all = RunQtitle({"annotations", "--device", device, "--json"});
  ASSERT_EQ(all.code, 0) << all.err;
  EXPECT_NE(all.out.find("\"title\": \"T\", \"chapter\": 1, \"position\": 99999999"), std::string::npos) << all.out;
  EXPECT_NE(all.out.find("\"title\": \"T\", \"chapter\": 1, \"position\": -9999999"), std::string::npos) << all.out;
}

TEST(AnnotateCommand, RefusesBadArgumentsWithOneLine) {
  platform::testing::TempDir dir;
  const std::string d = dir / "dev";
  // The numbers sit just past their limits: 65536 is one more than 16 bits hold, 2147483648 one
  // more than a signed 32-bit integer holds, and 100000000 and -10000000 each need nine
  // characters. The rest have trailing letters, a missing argument or option, or an unknown one;
  // --title without --chapter is refused too.
  const std::vector<std::vector<std::string>> cases = {
      {"annotate", "--device", d, "T", "65536", "0", "x"},
      {"annotate", "--device", d, "T", "-1", "0", "x"},
      {"annotate", "--device", d, "T", "1", "2147483648", "x"},
      // Positions the key's 8 characters cannot hold.
      {"annotate", "--device", d, "T", "1", "100000000", "x"},
      {"annotate", "--device", d, "T", "1", "-10000000", "x"},
      {"annotate", "--device", d, "T", "1", "12abc", "x"},
      {"annotate", "--device", d, "T", "1", "2"},
      {"annotate", "T", "1", "2", "x"},
      {"annotate", "--device", d, "--bogus", "T", "1", "2", "x"},
      {"annotations", "--device", d},
      {"annotations", "--device", d, "--title", "T", "--json"},
      {"annotations", "--device", d, "--title", "T", "--chapter", "x", "--json"},
      {"annotations", "--json"},
  };
  for (const auto& args : cases) {
    const auto r = RunQtitle(args);
    std::string line;
    for (const std::string& a : args) line += a + " ";
    EXPECT_NE(r.code, 0) << line;
    EXPECT_EQ(r.out, "");
    // Has to stop the test on empty text: there size() - 1 wraps round to npos, which is also what
    // find returns, and the next check would pass.
    ASSERT_FALSE(r.err.empty());
    // The first newline must be the last character, which means exactly one line: for "bad\n" both
    // sides are 3.
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
  }
  // All the cases name the same folder, so one look after the loop covers every one of them.
  EXPECT_FALSE(std::filesystem::exists(d));  // nothing made for a refused command
}

TEST(AnnotateCommand, TextMayLookLikeAnOption) {
  platform::testing::TempDir dir;
  const std::string device = dir.path();
  // Position and text both begin with a dash, and neither may be taken for an option.
  const std::string id = Annotate(device, "T", "0", "-5", "-minus");
  const auto r = RunQtitle({"annotations", "--device", device, "--json"});
  EXPECT_NE(r.out.find("\"position\": -5, \"text\": \"-minus\""), std::string::npos) << r.out;
}

// Overwrites the stored properties of one record.
void DamageRecord(const std::string& systemDb, const std::string& id, const std::string& newProps) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(systemDb.c_str(), &db), SQLITE_OK);
  // newProps is pasted in as an SQL expression, not as a quoted value, so a case can build the
  // damage from the old bytes, as substr(props, 1, 10) does.
  const std::string sql = "UPDATE ce_object SET props = " + newProps + " WHERE oid = " + id;
  EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  // An id that matches no row is still SQLITE_OK, so the change count is what proves that the
  // record was really damaged.
  EXPECT_EQ(sqlite3_changes(db), 1);
  // Closed before the command under test opens the same database.
  sqlite3_close(db);
}

TEST(AnnotateCommand, DamagedRecordsAreReportedAndTheOthersListed) {
  const struct {
    const char* what;
    std::string props;
  } cases[] = {
      {"no properties left", "X''"},
      {"cut short inside the key", "substr(props, 1, 10)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A new folder for each case, so that damage from one does not carry over to the next.
    platform::testing::TempDir dir;
    const std::string device = dir.path();
    const std::string first = Annotate(device, "Atlas", "1", "5", "first");
    // The broken record lies between two good ones in chapter order, so the listing has to carry
    // on past it and not just stop there.
    const std::string broken = Annotate(device, "Atlas", "2", "5", "broken");
    const std::string last = Annotate(device, "Atlas", "3", "5", "last");
    DamageRecord(dir / "system.db", broken, c.props);

    const auto r = RunQtitle({"annotations", "--device", device, "--json"});
    // The exit code reports the damage even though the good records are still printed.
    EXPECT_EQ(r.code, 1);
    // The comma ends the number, so that id 1 is not found inside id 10.
    EXPECT_NE(r.out.find("\"id\": " + first + ","), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\"id\": " + last + ","), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("\"id\": " + broken + ","), std::string::npos) << r.out;
    EXPECT_NE(r.err.find("damaged"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(broken), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
  }
}

TEST(AnnotateCommand, ADamagedSystemDbIsReportedAndLeftAsItWas) {
  platform::testing::TempDir dir;
  // 2048 bytes without the header that an SQLite database file starts with.
  const std::string garbage(2048, 'G');
  dir.Write("system.db", garbage);
  // The writing command and the reading one both run on the same garbage; neither may replace it
  // with a new database.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"annotate", "--device", dir.path(), "T", "1", "2", "x"},
        std::vector<std::string>{"annotations", "--device", dir.path(), "--json"}}) {
    const auto r = RunQtitle(args);
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("damaged"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
  }
  std::ifstream in(dir / "system.db", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), garbage);
}

}  // namespace
}  // namespace quorvel::qtitle
