// qtitle chapter: a decoded chapter as JSON, links checked against a
// library folder, markers from a device's Annotations database.
#include <gtest/gtest.h>

#include <filesystem>

#include "maker/title_writer.h"
#include "notes/annotation_rec.h"
#include "notes/notes_context.h"
#include "platform/device_folder.h"
#include "platform/object_store_sqlite.h"
#include "tests/platform/temp_dir.h"
#include "tests/qtitle/run_qtitle.h"

namespace quorvel::qtitle {
namespace {

using maker::ContentsNode;

// Builds small titles in memory, installs them as files in a scratch library and compares the JSON
// that the chapter command prints for one of them. Title wraps raw chapter bytes in a format 2
// file with one contents entry; SetUp writes three such files, and Atlas, with the links of
// kChapter0, is the one decoded. Whether a link survives depends on which titles lie in the
// library folder, and markers come from a device database that one test fills through the record
// classes.
maker::Bytes Title(const std::string& name, uint32_t id, std::vector<std::string> chapters) {
  maker::TitleDescription d;
  d.name = name;
  d.format = 2;
  d.titleId = id;
  d.contents = {ContentsNode::Chapter(0, "One")};
  d.chapters = std::move(chapters);
  return maker::WriteTitle(d).file;
}

// Links to an installed title by name and by ID, to a title whose file is
// an image file's name (so not installed), and to this title by its ID.
// (The kind of a link of formats 0-3 depends on its chapter number only:
// chapter 1 from chapter 1 is kind 1 even in another title.)
const std::string kChapter0 =
    "\x01" "One\x01\x02" "A\x10" "b\x10Other\x10" "1\x10x\x10"
    "\x10" "c\x10#55\x10\x10\x10"
    "\x10" "d\x10Gone\x10\x10\x10"
    "\x10" "e\x10#10\x10+1\x10\x10\x11t\x11\xE9";

// Each test gets its own folder, since dir is a member and gtest creates a new fixture object per
// test.
class ChapterCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(dir / "lib");
    testing::WriteFile(dir / "lib/Atlas.pdb", Title("Atlas", 10, {kChapter0, "two"}));
    testing::WriteFile(dir / "lib/Other.pdb", Title("Other", 55, {"x"}));
    testing::WriteFile(dir / "lib/GoneI.pdb", Title("Gone", 77, {"x"}));
  }
  platform::testing::TempDir dir;
};

TEST_F(ChapterCommandTest, DecodesWithTheTitlesBesideIt) {
  const testing::Result r = testing::RunQtitle({"chapter", dir / "lib/Atlas.pdb", "0", "--json"});
  ASSERT_EQ(r.code, 0) << r.err;
  // Offsets count characters of the decoded text, control characters included: A is 0, two link
  // codes follow, so b is at 3, c at 7 and e at 15. The link to Gone is dropped, with two spaces
  // in place of its opening codes, so what follows keeps its place. The byte E9 becomes two UTF-8
  // bytes but is one character, at 17, where target t points.
  EXPECT_EQ(r.out,
            "{\"chapter\": 0, \"number\": 1, \"caption\": \"One\", "
            "\"text\": \"A\\u001a\\u001eb\\u0019\\u001a\\u001ec\\u0019  d\\u0019\\u001a\\u001ee\\u0019\xC3\xA9\", "
            "\"links\": [{\"kind\": 1, \"title\": \"Other\", \"chapter\": 1, \"target\": \"x\", \"offset\": 3, \"length\": 1}, "
            "{\"kind\": 1, \"title\": \"#55\", \"chapter\": 0, \"target\": \"\", \"offset\": 7, \"length\": 1}, "
            "{\"kind\": 2, \"title\": \"#10\", \"chapter\": 2, \"target\": \"\", \"offset\": 15, \"length\": 1}], "
            "\"targets\": [{\"kind\": 0, \"label\": \"\", \"name\": \"t\", \"offset\": 17}], "
            "\"annotations\": []}\n");
}

TEST_F(ChapterCommandTest, LibraryOption) {
  std::filesystem::create_directories(dir / "empty");
  const testing::Result r =
      testing::RunQtitle({"chapter", dir / "lib/Atlas.pdb", "0", "--library", dir / "empty", "--json"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("\"links\": [], "), std::string::npos) << r.out;  // no title is installed there
}

TEST_F(ChapterCommandTest, MarkersFromTheDevice) {
  const std::string device = dir / "device";
  {
    // The inner block destroys the context, store and folder before the command opens the same
    // database.
    platform::DeviceFolder folder = platform::DeviceFolder::Open(device);
    platform::SqliteObjectStore store(folder.SystemDbPath());
    NotesContext ctx(store, NotesProgram::kReader);
    ASSERT_TRUE(CAnnotationRec::OpenDb(ctx));
    // Written in reverse, so that the listing below has to come from key order.
    for (int32_t position : {2, 1}) {
      CAnnotationRec rec(ctx);
      rec.titleName = u"Atlas";
      rec.chapter = 0;
      rec.position = position;
      rec.text = u"note";
      ASSERT_TRUE(rec.Write());
    }
    // A note in another chapter, which must stay out of the output for chapter 0.
    CAnnotationRec other(ctx);
    other.titleName = u"Atlas";
    other.chapter = 1;
    other.position = 0;
    ASSERT_TRUE(other.Write());
    CAnnotationRec::CloseDb(ctx);
  }
  const testing::Result r =
      testing::RunQtitle({"chapter", dir / "lib/Atlas.pdb", "0", "--device", device, "--json"});
  ASSERT_EQ(r.code, 0) << r.err;
  // Stored positions 1 and 2 (key order) become display positions 1 and 3.
  EXPECT_NE(r.out.find("\"text\": \"A\\u0007\\u001a\\u0007\\u001eb"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\"annotations\": [{\"id\": "), std::string::npos) << r.out;
  EXPECT_NE(r.out.find(", \"offset\": 1}, {\"id\": "), std::string::npos) << r.out;
  // The closing brackets right after offset 3 show that the list ends there, without the note of
  // chapter 1.
  EXPECT_NE(r.out.find(", \"offset\": 3}]}"), std::string::npos) << r.out;
}

TEST_F(ChapterCommandTest, Errors) {
  struct Case {
    std::vector<std::string> args;
    int code;
    std::string fragment;
  };
  // Atlas has chapters 0 and 1, so 2 is the first index past the end. Both 2 and -1 are read as
  // numbers and fail with code 1, while x is not a number and counts as wrong usage, code 2.
  const Case cases[] = {
      {{"chapter", dir / "lib/Atlas.pdb", "2", "--json"}, 1, "chapter 2"},
      {{"chapter", dir / "lib/Atlas.pdb", "-1", "--json"}, 1, "chapter -1"},
      {{"chapter", dir / "lib/Atlas.pdb", "x", "--json"}, 2, "usage"},
      {{"chapter", dir / "lib/Atlas.pdb", "--json"}, 2, "usage"},
      {{"chapter", dir / "lib/Atlas.pdb", "0", "--bogus", "--json"}, 2, "--bogus"},
      {{"chapter", dir / "missing.pdb", "0", "--json"}, 1, "missing.pdb"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    const testing::Result r = testing::RunQtitle(c.args);
    EXPECT_EQ(r.code, c.code);
    EXPECT_TRUE(r.out.empty());
    EXPECT_NE(r.err.find(c.fragment), std::string::npos) << r.err;
    // Exactly one newline, so usage errors too must fit on a single line.
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  }
}

}  // namespace
}  // namespace quorvel::qtitle
