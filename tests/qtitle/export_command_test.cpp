// qtitle export: the three formats of a title made by qtitle build, the
// device's notes beside their places, and command lines or titles it
// refuses without leaving an output behind.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "notes/bookmark_rec.h"
#include "notes/category_rec.h"
#include "notes/device_notes.h"
#include "tests/platform/temp_dir.h"
#include "tests/qtitle/run_qtitle.h"

namespace quorvel::qtitle {
namespace {

using testing::RunQtitle;

// Exports a small title to each format and looks for telling pieces in the resulting bytes, with
// and without a device's notes. The fixture first builds T.pdb from a source with the build
// command, so every test depends on that command working. Slurp reads an output back whole and
// gives an empty string for a file that can't be opened, so a missing output shows up as failed
// content checks. The later tests cover refusals and what happens to a book that is already at the
// output path.
std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class ExportCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_.Write("t.qts",
               "\\title Notes Test\n\\chapter First\nAlpha beta gamma.\n\nSecond paragraph with a "
               "\\web{link}{https://example.org/x}.\n");
    const auto r = RunQtitle({"build", dir_ / "t.qts", "-o", dir_ / "T.pdb"});
    // A fatal failure here keeps the test body from running without its title.
    ASSERT_EQ(r.code, 0) << r.err;
  }
  platform::testing::TempDir dir_;
};

TEST_F(ExportCommand, WritesEachFormat) {
  for (const char* format : {"epub", "html", "text"}) {
    const std::string out = dir_ / (std::string("book.") + format);
    const auto r = RunQtitle({"export", dir_ / "T.pdb", "--format", format, "-o", out});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "wrote " + out + ": 1 title, 1 chapters\n");
    const std::string bytes = Slurp(out);
    // An EPUB is a ZIP whose first entry must be the uncompressed mimetype. The local header takes
    // 30 bytes, then come the name (8) and the content (20), 28 in all; an extra field or
    // compression would shift or change them.
    if (std::string(format) == "epub") EXPECT_EQ(bytes.substr(30, 28), "mimetypeapplication/epub+zip");
    if (std::string(format) == "html") EXPECT_NE(bytes.find("<a href=\"https://example.org/x\""), std::string::npos);
    if (std::string(format) == "text") {
      // Plain text can't hold a link, so the address follows the link's words in angle brackets.
      EXPECT_NE(bytes.find("Alpha beta gamma.\n\nSecond paragraph with a link <https://example.org/x>.\n"),
                std::string::npos)
          << bytes;
    }
  }
}

TEST_F(ExportCommand, DeviceNotesStandBesideTheirPlaces) {
  const std::string device = dir_ / "device";
  // "Alpha beta gamma." : an annotation before "beta", a bookmark before "gamma"
  // (display positions count the annotation's marker).
  auto r = RunQtitle({"annotate", "--device", device, "Notes Test", "0", "6", "about beta"});
  ASSERT_EQ(r.code, 0) << r.err;
  {
    // The block ends the use of the device database before export reads it.
    DeviceNotes notes(device, NotesProgram::kReader);
    CCategoryRec category(notes.Context());
    category.name = u"Reading";
    // Written before the bookmark, which refers to its category by the record's oid.
    ASSERT_TRUE(CCategoryRec::OpenDb(notes.Context()) && category.Write());
    CCategoryRec::CloseDb(notes.Context());
    CBookmarkRec bookmark(notes.Context());
    // Lower case on purpose: the title is called "Notes Test", and the bookmark must still be
    // found for it.
    bookmark.titleName = u"notes test";
    bookmark.chapterName = u"First";
    bookmark.description = u"here";
    bookmark.note = u"look";
    bookmark.category = static_cast<int32_t>(category.oid);
    // In the plain text "gamma" starts at 11 ("Alpha " is 6 characters, "beta " 5); the
    // annotation's marker before "beta" adds one, giving 12. The annotation itself is stored at 6,
    // with no marker ahead of it.
    bookmark.position = 12;
    ASSERT_TRUE(CBookmarkRec::OpenDb(notes.Context()) && bookmark.Write());
    CBookmarkRec::CloseDb(notes.Context());
  }
  r = RunQtitle({"export", dir_ / "T.pdb", "--format", "text", "-o", dir_ / "notes.txt", "--device", device});
  ASSERT_EQ(r.code, 0) << r.err;
  // A bookmark prints its description, a dash, its note and the category name in brackets, so this
  // also proves that the oid was resolved to "Reading".
  EXPECT_NE(Slurp(dir_ / "notes.txt")
                .find("Alpha [Note: about beta]beta [Bookmark: here \xE2\x80\x94 look (Reading)]gamma.\n"),
            std::string::npos)
      << Slurp(dir_ / "notes.txt");
}

TEST_F(ExportCommand, RefusesWithoutLeavingAnOutput) {
  // Ninety bytes of one letter: a file that exists but can't be opened as a title, unlike
  // missing.pdb, which isn't there at all.
  dir_.Write("junk.pdb", std::string(90, 'j'));
  struct Case {
    std::vector<std::string> args;
    int code;
    const char* message;
  };
  const std::string out = dir_ / "out.epub";
  // Wrong command lines give 2, and failures met while working give 1. A device folder that
  // doesn't exist is refused here, whereas annotate creates one on first use.
  const Case cases[] = {
      {{"export", dir_ / "T.pdb", "-o", out}, 2, "usage: qtitle export"},
      {{"export", dir_ / "T.pdb", "--format", "pdf", "-o", out}, 2, "usage: qtitle export"},
      {{"export", "--format", "epub", "-o", out}, 2, "usage: qtitle export"},
      {{"export", dir_ / "T.pdb", "--format", "epub"}, 2, "usage: qtitle export"},
      {{"export", dir_ / "T.pdb", "--format", "epub", "-o", out, "--bogus"}, 2, "unknown option --bogus"},
      {{"export", dir_ / "missing.pdb", "--format", "epub", "-o", out}, 1, "missing.pdb"},
      {{"export", dir_ / "junk.pdb", "--format", "html", "-o", out}, 1, "junk.pdb"},
      {{"export", dir_ / "T.pdb", "--format", "text", "-o", out, "--device", dir_ / "nowhere"}, 1,
       "no device folder"},
      {{"export", dir_ / "T.pdb", "--format", "epub", "-o", dir_ / "no such folder/out.epub"}, 1,
       "cannot write"},
  };
  for (const Case& c : cases) {
    const auto r = RunQtitle(c.args);
    EXPECT_EQ(r.code, c.code) << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    // Checked after each case, so a file left behind is blamed on the command that made it.
    EXPECT_FALSE(std::filesystem::exists(out)) << r.err;
  }
  // A title that cannot be opened is named once.
  for (const char* name : {"missing.pdb", "junk.pdb"}) {
    const auto r = RunQtitle({"export", dir_ / name, "--format", "text", "-o", out});
    const std::string path = dir_ / name;
    const size_t first = r.err.find(path);
    ASSERT_NE(first, std::string::npos) << r.err;
    // The second search starts one character past the first hit, so it finds only a repeat of the
    // path.
    EXPECT_EQ(r.err.find(path, first + 1), std::string::npos) << r.err;
  }
}

TEST_F(ExportCommand, AFailedExportKeepsTheEarlierBook) {
  const std::string out = dir_ / "book.html";
  dir_.Write("book.html", "earlier");
  dir_.Write("junk.pdb", std::string(90, 'j'));
  // The failing export aims at a path that already holds a book, whose bytes must survive.
  EXPECT_EQ(RunQtitle({"export", dir_ / "junk.pdb", "--format", "html", "-o", out}).code, 1);
  EXPECT_EQ(Slurp(out), "earlier");
  EXPECT_EQ(RunQtitle({"export", dir_ / "T.pdb", "--format", "html", "-o", out}).code, 0);
  // The same path with a good title does get replaced, so the earlier check wasn't passing merely
  // because export never overwrites.
  EXPECT_NE(Slurp(out), "earlier");
  // No .part file may remain beside the finished book.
  EXPECT_FALSE(std::filesystem::exists(out + ".part"));
}

}  // namespace
}  // namespace quorvel::qtitle
