// qtitle info: a title's header, counts and contents tree as JSON, and one
// line on standard error for files the reader refuses.
#include <gtest/gtest.h>

#include "maker/title_writer.h"
#include "tests/platform/temp_dir.h"
#include "tests/qtitle/run_qtitle.h"

namespace quorvel::qtitle {
namespace {

using maker::ContentsNode;
using testing::RunQtitle;

// Compares the whole output, so a renamed, moved or added member fails here. The values that
// depend on how the writer lays out the file are taken from its result rather than written out.
TEST(InfoCommandTest, WritesTheContract) {
  platform::testing::TempDir dir;
  maker::TitleDescription d;
  // The single-byte \xE9 must come out as UTF-8 \xC3\xA9.
  d.name = "Atlas \xE9t\xE9";
  d.format = 4;
  d.titleId = 1234;
  d.flags = maker::kOpensOnIndexFlag;
  d.coverCaption = "Cover";
  // A section inside a section, then a chapter after both, shows that the tree closes at the right
  // depth. The quotes in the last name must be escaped in the JSON.
  d.contents = {ContentsNode::Section("Part I", {ContentsNode::Chapter(0, "One"),
                                                 ContentsNode::Section("Inner", {ContentsNode::Chapter(1, "Two")})}),
                ContentsNode::Chapter(2, "Three \"q\"")};
  d.chapters = {"a", "b", "c"};
  const maker::WrittenTitle written = maker::WriteTitle(d);
  testing::WriteFile(dir / "Atlas.pdb", written.file);

  const auto r = RunQtitle({"info", dir / "Atlas.pdb", "--json"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.err, "");
  // The three chapters take one record each at the end of the file, hence a record count of
  // firstChapterRecord + 3.
  const std::string expected =
      "{\"name\": \"Atlas \xC3\xA9t\xC3\xA9\", \"format\": 4, \"titleId\": 1234, \"chapterCount\": 3, "
      "\"firstChapterRecord\": " + std::to_string(written.firstChapterRecord) +
      ", \"recordCount\": " + std::to_string(written.firstChapterRecord + 3) +
      ", \"fileLength\": " + std::to_string(written.file.size()) +
      ", \"usesIndexFirst\": true, \"hasListRecord\": false, \"coverCaption\": \"Cover\", "
      "\"contents\": [{\"section\": \"Part I\", \"children\": [{\"chapter\": 0, \"name\": \"One\"}, "
      "{\"section\": \"Inner\", \"children\": [{\"chapter\": 1, \"name\": \"Two\"}]}]}, "
      "{\"chapter\": 2, \"name\": \"Three \\\"q\\\"\"}], \"lists\": []}\n";
  EXPECT_EQ(r.out, expected);
}

TEST(InfoCommandTest, RefusedFilesGiveOneLine) {
  platform::testing::TempDir dir;
  // 40 bytes end inside the 78-byte database header.
  dir.Write("short.pdb", std::string(40, 'x'));
  std::string badFormat(78 + 8, '\0');
  badFormat[77] = 1;  // one record: the header record, format word 0x0000
  badFormat += std::string(10, '\0');
  dir.Write("format.pdb", badFormat);
  for (const std::string& path : {dir / "missing.pdb", dir / "short.pdb", dir / "format.pdb"}) {
    const auto r = RunQtitle({"info", path, "--json"});
    EXPECT_EQ(r.code, 1) << path;
    EXPECT_EQ(r.out, "") << path;
    // Needed before the next check: for an empty string both find and size() - 1 give npos, and
    // the comparison would pass.
    ASSERT_FALSE(r.err.empty()) << path;
    // The first newline is also the last character, so there is exactly one line.
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
    EXPECT_NE(r.err.find(path), std::string::npos) << r.err;
  }
}

// No title, two titles and an unknown option. The named files need not exist, as the arguments are
// refused with 2 where an unreadable file would give 1.
TEST(InfoCommandTest, UsageErrors) {
  EXPECT_EQ(RunQtitle({"info", "--json"}).code, 2);
  EXPECT_EQ(RunQtitle({"info", "a.pdb", "b.pdb"}).code, 2);
  EXPECT_EQ(RunQtitle({"info", "a.pdb", "--bogus"}).code, 2);
}

}  // namespace
}  // namespace quorvel::qtitle
