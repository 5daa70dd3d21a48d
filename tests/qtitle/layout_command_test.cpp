// qtitle layout with the fixed metrics: the line table of a chapter as JSON.
#include <gtest/gtest.h>

#include "maker/png_writer.h"
#include "maker/source_parser.h"
#include "maker/title_writer.h"
#include "tests/platform/temp_dir.h"
#include "tests/qtitle/run_qtitle.h"

namespace quorvel::qtitle {
namespace {

using testing::RunQtitle;

class LayoutCommandTest : public ::testing::Test {
 protected:
  // The chapter literals are split after some escapes because a hex escape takes in any hex digits
  // that follow: "\x02aaaa" would be read as one character.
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
  // Built from dir, so it must stay declared after it: members are initialised in the order of
  // their declaration.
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

  // The last digit after \x16 is the anchor's kind and the digits before it the number: "0123"
  // gives kind 3 and number 12, "9871" kind 1 and number 987. The letters after the digits play no
  // part.
  const auto anchors = RunQtitle({"layout", title, "1", "--width", "228", "--json", "--metrics", "fixed"});
  ASSERT_EQ(anchors.code, 0) << anchors.err;
  EXPECT_NE(anchors.out.find("\"anchors\": [{\"kind\": 3, \"number\": 12}, {\"kind\": 1, \"number\": 987}]"),
            std::string::npos)
      << anchors.out;
}

// Wrapping around pictures and hanging lists, from a title made from source:
// each case a chapter, its width and the lines it must give.
TEST(LayoutCommandOfSource, WrapsPicturesAndListItemsAsTheyRead) {
  // The callback answers any picture name with the same 1 x 1 PNG, so the source needs no files on
  // disk.
  const maker::TitleDescription d = maker::ParseTitleSource(
      "\\title Wraps\n\\format 4\n\\book B\n"
      "\\chapter Picture\nimage viewer: \\table{b.png}\n"
      "\\chapter Colour\nx\\colour{red}{aaaa}bb\\image{b.png}\n"
      "\\chapter List\n\\item to a web address.\n\nA paragraph after the list.\n",
      [](const std::string&) { return maker::WriteRgbPng(1, 1, {0xFF0000}); });
  platform::testing::TempDir dir;
  const std::string title = dir / "Wraps.pdb";
  testing::WriteFile(title, maker::WriteTitle(d).file);
  struct Case {
    const char* what;
    const char* chapter;
    const char* width;
    const char* lines;
  };
  // The picture takes 22 pixels. In the first case "image viewer: " is 14 characters, 84 pixels,
  // and 84 + 22 is over 100, so the picture moves down alone. In the second there is no space to
  // break at: x, aaaa and bb take 42 of 50 pixels, the picture makes 64, and the line breaks where
  // the colour starts. The coloured line is 24 + 12 = 36 pixels, still too wide to share with the
  // picture, which gets a third line.
  const Case cases[] = {
      {"a picture that does not fit breaks the line at the space before it, the words stay whole", "0", "100",
       "{\"start\": 0, \"count\": 14, \"width\": 84, \"flags\": 16, \"indent\": 0, \"colour\": 0}, "
       "{\"start\": 14, \"count\": 6, \"width\": 22, \"flags\": 16, \"indent\": 0, \"colour\": 0}"},
      {"text in a colour before a picture that wraps keeps its colour on the next line", "1", "50",
       "{\"start\": 0, \"count\": 9, \"width\": 6, \"flags\": 16, \"indent\": 0, \"colour\": 0}, "
       "{\"start\": 9, \"count\": 8, \"width\": 36, \"flags\": 16, \"indent\": 0, \"colour\": 255}, "
       "{\"start\": 17, \"count\": 6, \"width\": 22, \"flags\": 16, \"indent\": 0, \"colour\": 0}"},
      {"a list item of one line, followed by a paragraph, is not indented", "2", "228",
       "{\"start\": 0, \"count\": 0, \"width\": 0, \"flags\": 16, \"indent\": 0, \"colour\": 0}, "
       "{\"start\": 2, \"count\": 21, \"width\": 119, \"flags\": 16, \"indent\": 0, \"colour\": 0}, "
       "{\"start\": 24, \"count\": 27, \"width\": 162, \"flags\": 16, \"indent\": 0, \"colour\": 0}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto r = RunQtitle({"layout", title, c.chapter, "--width", c.width, "--json", "--metrics", "fixed"});
    ASSERT_EQ(r.code, 0) << r.err;
    // The brackets are part of the search, so a line too many or too few fails as well.
    EXPECT_NE(r.out.find(std::string("\"lines\": [") + c.lines + "]"), std::string::npos) << r.out;
  }
}

// Code 2 means the options are wrong or incomplete. A chapter argument that is present but names
// no chapter, be it too large, negative or not a number, gives 1, as an unreadable title does.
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
    // The third argument is enough to tell the cases apart in most failures, and all cases have at
    // least three.
    EXPECT_EQ(r.code, c.code) << c.args[2] << " " << r.err;
    EXPECT_TRUE(r.out.empty());
    // An empty message would pass the next check, as find and size() - 1 would both be npos.
    ASSERT_FALSE(r.err.empty());
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
  }
}

}  // namespace
}  // namespace quorvel::qtitle
