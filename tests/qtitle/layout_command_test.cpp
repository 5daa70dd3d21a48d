// qtitle layout with the fixed metrics: the line table of a chapter as JSON.
#include <gtest/gtest.h>

#include "maker/title_writer.h"
#include "tests/platform/temp_dir.h"
#include "tests/qtitle/run_qtitle.h"

namespace quorvel::qtitle {
namespace {

using testing::RunQtitle;

class LayoutCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    maker::TitleDescription d;
    d.name = "Layouts";
    d.format = 2;
    d.contents = {maker::ContentsNode::Chapter(0, "One"), maker::ContentsNode::Chapter(1, "Two")};
    // Chapter 0: a centred heading, then text that wraps at 61 pixels.
    // Chapter 1: two anchors.
    d.chapters = {"\x02\x14" "Head\x02" "aaaa bbbb cccc", "\x02" "x\x16" "0123tail\x16" "y\x16" "9871\x16"};
    testing::WriteFile(title, maker::WriteTitle(d).file);
  }
  platform::testing::TempDir dir;
  const std::string title = dir / "Layouts.pdb";
};

TEST_F(LayoutCommandTest, WritesTheLineTableWithFixedMetrics) {
  const auto r = RunQtitle({"layout", title, "0", "--width", "61", "--json", "--metrics", "fixed"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out,
            "{\"lineHeight\": 14, \"lines\": ["
            "{\"start\": 0, \"count\": 5, \"width\": 24, \"flags\": 32, \"indent\": 0, \"colour\": 0}, "
            "{\"start\": 6, \"count\": 10, \"width\": 60, \"flags\": 16, \"indent\": 0, \"colour\": 0}, "
            "{\"start\": 16, \"count\": 4, \"width\": 24, \"flags\": 16, \"indent\": 0, \"colour\": 0}], "
            "\"paragraphs\": [0, 1], \"anchors\": []}\n");

  const auto anchors = RunQtitle({"layout", title, "1", "--width", "228", "--json", "--metrics", "fixed"});
  ASSERT_EQ(anchors.code, 0) << anchors.err;
  EXPECT_NE(anchors.out.find("\"anchors\": [{\"kind\": 3, \"number\": 12}, {\"kind\": 1, \"number\": 987}]"),
            std::string::npos)
      << anchors.out;
}

TEST_F(LayoutCommandTest, RefusesBadArgumentsAndChaptersWithOneLine) {
  struct Case {
    std::vector<std::string> args;
    int code;
  };
  const Case cases[] = {
      {{"layout", title, "0", "--json", "--metrics", "fixed"}, 2},                     // no width
      {{"layout", title, "0", "--width", "wide", "--metrics", "fixed"}, 2},            // width not a number
      {{"layout", title, "0", "--width", "100", "--metrics", "odd"}, 2},               // unknown metrics
      {{"layout", title, "0", "--width", "100", "--bogus"}, 2},                        // unknown option
      {{"layout", title, "--width", "100", "--metrics", "fixed"}, 2},                  // no chapter
      {{"layout", title, "2", "--width", "100", "--metrics", "fixed"}, 1},             // out of range
      {{"layout", title, "-1", "--width", "100", "--metrics", "fixed"}, 1},
      {{"layout", title, "x", "--width", "100", "--metrics", "fixed"}, 1},
      {{"layout", dir / "missing.pdb", "0", "--width", "100", "--metrics", "fixed"}, 1},
  };
  for (const Case& c : cases) {
    const auto r = RunQtitle(c.args);
    EXPECT_EQ(r.code, c.code) << c.args[2] << " " << r.err;
    EXPECT_TRUE(r.out.empty());
    ASSERT_FALSE(r.err.empty());
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
  }
}

}  // namespace
}  // namespace quorvel::qtitle
