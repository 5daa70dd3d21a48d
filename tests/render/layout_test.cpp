/*
 * Checks how text with embedded control bytes becomes a table of lines, and how that table is
 * looked up and cleared. Characters are 6 pixels wide, so expected widths can be counted by hand.
 * Layout also writes into the text, over the digits of anchors, so one test lays the same chapter
 * out twice to show that the results hold. The last test puts broken and random text through one
 * common set of table rules.
 */
#include "view/render/layout.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "tests/render/chapter_fixture.h"
#include "view/render/style.h"

namespace quorvel {
using namespace quorvel::render;
namespace {

using testing::LaidOut;
using testing::MakeChapter;

// Plain copy of a line record. start and count are in bytes and include control codes; width is in
// pixels, without the indent, and style codes add nothing to it: "\x14\x1A" "ab" is 4 bytes but 12
// wide. flags joins alignment (16 left, 32 centre, 64 right) with style bits, so a bold left line
// has 17.
struct Line {
  int start, count, width, flags, indent;
  // Red is in the low byte: the digits FF8000 become 0x0080FF.
  uint32_t colour = 0;
};

std::vector<Line> Lines(const LaidOutChapter& chapter) {
  std::vector<Line> out;
  for (const CLineRec& l : chapter.layout.lines) out.push_back({l.start, l.count, l.width, l.flags, l.indent, l.colour});
  return out;
}

std::string Describe(const std::vector<Line>& lines) {
  std::string s;
  for (const Line& l : lines) {
    s += "{" + std::to_string(l.start) + "," + std::to_string(l.count) + "," + std::to_string(l.width) + "," +
         std::to_string(l.flags) + "," + std::to_string(l.indent) + "," + std::to_string(l.colour) + "} ";
  }
  return s;
}

struct LayoutCase {
  const char* what;
  // A \x escape takes in all hex digits after it, so a code before such a character ends its
  // literal: "\x1A" "aa".
  std::string text;
  // A line must stay below this width: ten characters, 60 pixels, fit in 61 but not in 60. A break
  // character right at the cut is kept all the same, so "aaaa  " is 36 wide in a layout of 31.
  int width;
  std::vector<Line> lines;
  // Index of each paragraph's first line, not a byte offset. An indent code starts a line but no
  // paragraph, so three lines can go with {0}.
  std::vector<uint16_t> paragraphs;
};

TEST(LayoutChapter, BreaksLinesAsTheRulesSay) {
  // The byte after 0x0E sets the indent: 0x14 is 20 percent, so a width of 60 gives 12 and leaves
  // 48, and "cccc dddd", 54 wide, has to break. A hanging block keeps its first line at indent 0
  // and moves the later ones. An anchor's six bytes, 22 pixels, stay together: they move to the
  // next line as one, or overflow a line that is narrower still.
  const LayoutCase cases[] = {
      {"empty text: one empty line", "", 100, {{0, 0, 0, 16, 0}}, {0}},
      {"paragraph end at the end: an empty last line", "ab\x02", 100, {{0, 2, 12, 16, 0}, {3, 0, 0, 16, 0}}, {0, 1}},
      {"greedy after the last break that fits", "aaaa bbbb cccc", 61,
       {{0, 10, 60, 16, 0}, {10, 4, 24, 16, 0}}, {0}},
      {"a line that reaches the width exactly does not fit", "aaaa bbbb cccc", 60,
       {{0, 5, 30, 16, 0}, {5, 9, 54, 16, 0}}, {0}},
      {"a word wider than the line is cut before the byte that does not fit", "abcdefghij", 31,
       {{0, 5, 30, 16, 0}, {5, 5, 30, 16, 0}}, {0}},
      {"a character wider than the line takes a line of its own", "abc", 5,
       {{0, 1, 6, 16, 0}, {1, 1, 6, 16, 0}, {2, 1, 6, 16, 0}, {3, 0, 0, 16, 0}}, {0}},
      {"two spaces at a break both end the line", "aaaa  bbbb", 31, {{0, 6, 36, 16, 0}, {6, 4, 24, 16, 0}}, {0}},
      {"a cut where a hyphen follows keeps the hyphen", "abcde-fgh", 31,
       {{0, 6, 36, 16, 0}, {6, 3, 18, 16, 0}}, {0}},
      {"a styled word that does not fit moves whole to the next line", "aa \x1A" "bbbbbb", 37,
       {{0, 3, 18, 16, 0}, {3, 7, 36, 16, 0}}, {0}},
      {"a cut at an earlier run's break: the next line starts in the style and colour at the break",
       "\x1A" "aa \x1F\x02" "FF0000" "\x19" "bbbb", 37, {{0, 4, 18, 16, 0, 0}, {4, 13, 24, 17, 0, 0}}, {0}},
      {"an indent end forgets the break before it", "\x0E\x14" "aa b\x0E\x99" "cccccc", 60,
       {{0, 0, 0, 16, 0}, {2, 11, 54, 16, 0}, {13, 1, 6, 16, 0}}, {0}},
      {"other break characters", "ab/cd:ef", 31, {{0, 3, 18, 16, 0}, {3, 5, 30, 16, 0}}, {0}},
      {"rule: 0x12 stays on its line, the kind byte on none", "ab\x12\xE0" "cd", 100,
       {{0, 3, 12, 16, 0}, {4, 2, 12, 16, 0}}, {0, 1}},
      {"rule without a kind byte", "ab\x12" "cd", 100, {{0, 3, 12, 16, 0}, {3, 2, 12, 16, 0}}, {0, 1}},
      {"every paragraph end code", "a\x02" "b\x0D" "c\x17" "d", 100,
       {{0, 1, 6, 16, 0}, {2, 1, 6, 16, 0}, {4, 1, 6, 16, 0}, {6, 1, 6, 16, 0}}, {0, 1, 2, 3}},
      {"alignment goes to the line at its end, style at its start; a paragraph end resets both",
       "\x14\x1A" "ab\x02" "cd", 100, {{0, 4, 12, 32, 0}, {5, 2, 12, 16, 0}}, {0, 1}},
      {"a cut line starts in the style in force at the break; an alignment code after it goes with the next line",
       "\x15\x1B" "aaa \x14" "bbb", 37, {{0, 6, 24, 64, 0}, {6, 4, 18, 32 | kStyleItalic, 0}}, {0}},
      {"markers, numbers and bullets add their widths", "\x07" "a\x18" "\x05" "b\x95", 200,
       {{0, 6, 12 + 6 + 35 + 6 + 6 + 5, 16, 0}}, {0}},
      {"colour codes colour the next line", "ab\x1F\x02" "FF8000" "cd\x02" "e", 100,
       {{0, 12, 24, 16, 0, 0}, {13, 1, 6, 16, 0, 0x0080FF}}, {0, 1}},
      {"the default colour code only sets the colour", "\x1F\x02" "00ff00" "a\x1F\x04" "b\x02" "c", 100,
       {{0, 12, 12, 16, 0, 0}, {13, 1, 6, 16, 0, 0}}, {0, 1}},
      {"codes without width", "a\x1C" "xyb\x1F\x09" "c\x01" "d", 100, {{0, 10, 24, 16, 0}}, {0}},
      {"hanging indent: first line full width, then indented and narrower, restored at the end",
       "\x0E\x50" "aaaa bbbb cccc dddd eeee\x0E\x99" "zz\x02", 120,
       {{0, 0, 0, 16, 0}, {2, 15, 90, 16, 0}, {17, 13, 66, 16, 36}, {31, 0, 0, 16, 0}}, {0, 3}},
      {"indent: lines indented and narrower until the indent ends", "ab\x0E\x14" "cccc dddd\x0E\x99" "ee", 60,
       {{0, 2, 12, 16, 0}, {4, 5, 30, 16, 12}, {9, 8, 36, 16, 0}}, {0}},
      {"a negative percentage indents by nothing", "ab\x0E\xEC" "cccc\x0E\x99" "d", 60,
       {{0, 2, 12, 16, 0}, {4, 4, 24, 16, 0}, {10, 1, 6, 16, 0}}, {0}},
      {"an anchor that does not fit breaks the line at its last break character", "aaaa \x19" "b\x16" "0001\x16", 50,
       {{0, 5, 30, 16, 0}, {5, 8, 28, 16, 0}}, {0}},
      {"an anchor after a word and a colon moves on alone, the words stay whole", "aaa bbbbb: \x16" "0001\x16", 70,
       {{0, 11, 66, 16, 0}, {11, 6, 22, 16, 0}}, {0}},
      {"without a break character an anchor moves on with its run, which starts in the run's colour although a "
       "default-colour code lies inside it",
       "x\x1F\x02" "FF0000" "aaaa\x1F\x04" "bb\x16" "0001\x16", 50,
       {{0, 9, 6, 16, 0, 0}, {9, 8, 36, 16, 0, 0x0000FF}, {17, 6, 22, 16, 0, 0}}, {0}},
      {"a run with nothing of width before it stays whole; only the anchor moves on", "\x1A" "aaaaaa\x16" "0001\x16",
       50, {{0, 7, 36, 16, 0}, {7, 6, 22, 16 | kStyleBold, 0}}, {0}},
      {"the only line of a hanging block keeps indent 0 when a paragraph end follows the block's end",
       "\x0E\x38" "\x95 item\x0E\x99\x02" "next", 200,
       {{0, 0, 0, 16, 0}, {2, 8, 41, 16, 0}, {11, 4, 24, 16, 0}}, {0, 2}},
      {"an anchor wider than the line stays whole on its line", "\x16" "0001\x16" "a", 10,
       {{0, 6, 22, 16, 0}, {6, 1, 6, 16, 0}}, {0}},
  };
  for (const LayoutCase& c : cases) {
    SCOPED_TRACE(c.what);
    const auto chapter = LaidOut(c.text, c.width);
    const std::vector<Line> lines = Lines(*chapter);
    bool same = lines.size() == c.lines.size();
    for (size_t i = 0; same && i < lines.size(); ++i) {
      const Line &a = lines[i], &b = c.lines[i];
      same = a.start == b.start && a.count == b.count && a.width == b.width && a.flags == b.flags &&
             a.indent == b.indent && a.colour == b.colour;
    }
    EXPECT_TRUE(same) << "got " << Describe(lines) << "\nwant " << Describe(c.lines);
    EXPECT_EQ(chapter->layout.paragraphFirstLines, c.paragraphs);
  }
}

TEST(LayoutChapter, CentredLineWidthIsWhatItShows) {
  // The leading 0x14 is one of the line's bytes but adds no width, so 13 shown characters give 78.
  // Counting it would shift the centred text to the left.
  const auto chapter = LaidOut("\x14" "Centred title\x02" "and text", 228);
  ASSERT_EQ(GetLineCount(*chapter), 2);
  EXPECT_EQ(chapter->layout.lines[0].width, 13 * 6);
  EXPECT_EQ(chapter->layout.lines[0].flags & kAlignMask, kAlignCentre);
}

std::string AnchorText(const LaidOutChapter& chapter) { return std::string(chapter.TextView()); }

// Layout reads the first three digits after 0x16 as the anchor's number, then writes the anchor's
// index over them and leaves the fourth digit alone: 0123 gives the record {3, 12} and the text
// 0003. AnchorAt takes the offset of the opening 0x16.
TEST(LayoutChapter, NumbersAnchorsOnceAcrossLayouts) {
  auto chapter = MakeChapter("x\x16" "0123tail\x16" "y\x16" "9871\x16" "z");
  platform::FixedMetricsDC dc;
  LayoutChapter(*chapter, dc, 228);
  const std::vector<CAnchorRec> expected = {{3, 12}, {1, 987}};
  EXPECT_EQ(chapter->layout.anchors, expected);
  const std::string numbered = "x\x16" "0003tail\x16" "y\x16" "0011\x16" "z";
  EXPECT_EQ(AnchorText(*chapter), numbered);
  EXPECT_EQ(AnchorAt(*chapter, 1), &chapter->layout.anchors[0]);
  EXPECT_EQ(AnchorAt(*chapter, 12), &chapter->layout.anchors[1]);
  EXPECT_EQ(AnchorAt(*chapter, 0), nullptr);

  // The digits now hold indices. Reading them as numbers again would turn 12 and 987 into 0 and 1,
  // so the records must survive a new layout.
  LayoutChapter(*chapter, dc, 30);  // the anchors now fall on other lines
  EXPECT_GT(GetLineCount(*chapter), 2);
  EXPECT_EQ(chapter->layout.anchors, expected);
  EXPECT_EQ(AnchorText(*chapter), numbered);
}

// Three digits hold indices 0 to 999. Later anchors get "---" and no record, so AnchorAt gives
// null for them, while their length and last digit stay. Each anchor is six bytes, so anchor n
// opens at n * 6.
TEST(LayoutChapter, AtMostAThousandAnchors) {
  std::string text;
  for (int i = 0; i < 1003; ++i) text += "\x16" "0420\x16";
  auto chapter = LaidOut(text, 228);
  ASSERT_EQ(chapter->layout.anchors.size(), kMaxAnchors);
  EXPECT_EQ(chapter->layout.anchors[999].number, 42);
  EXPECT_EQ(chapter->TextView().substr(999 * 6, 6), "\x16" "9990\x16");
  EXPECT_EQ(chapter->TextView().substr(1000 * 6, 6), "\x16" "---0\x16");
  EXPECT_EQ(AnchorAt(*chapter, 999 * 6), &chapter->layout.anchors[999]);
  EXPECT_EQ(AnchorAt(*chapter, 1000 * 6), nullptr);
}

TEST(LayoutChapter, KeepsTheSelectedFontAndSkipsAChapterWithoutText) {
  platform::FixedMetricsDC dc;
  const platform::FontHandle before = dc.GetSelectedFont();
  auto chapter = MakeChapter("\x1A" "bold");
  LayoutChapter(*chapter, dc, 100);
  EXPECT_EQ(dc.GetSelectedFont(), before);

  // A cleared chapter has no text at all and gets no lines, unlike an empty string, which gets one
  // empty line.
  ClearChapterContent(*chapter);
  EXPECT_EQ(GetLineCount(*chapter), 0);
  LayoutChapter(*chapter, dc, 100);
  EXPECT_EQ(GetLineCount(*chapter), 0);
}

// The first layout makes the whole set of style fonts and the chapter's layout keeps it, so laying
// out again at another width creates none.
TEST(LayoutChapter, FontsAreMadeOnceNotDuringLayout) {
  platform::FixedMetricsDC dc;
  auto chapter = MakeChapter("\x1A" "bold \x1B" "italic \x1E" "underlined \x19" "plain");
  LayoutChapter(*chapter, dc, 50);
  const int made = dc.Config().fontsCreated;
  EXPECT_EQ(made, CStyleFonts::kCount);
  LayoutChapter(*chapter, dc, 70);
  EXPECT_EQ(dc.Config().fontsCreated, made);
}

TEST(LineTable, LineOfOffsetAndParagraphOfLine) {
  // Lines: 0 "aaaa " 1 "bbbb" | 2 "cc" | 3 "dddd " 4 "ee"
  const auto chapter = LaidOut("aaaa bbbb\x02" "cc\x02" "dddd ee", 31);
  ASSERT_EQ(GetLineCount(*chapter), 5);
  struct Case {
    long offset;
    int line;
  };
  // Byte 9 is the 0x02 that ends the first paragraph. It lies on no line and counts with the one
  // before it; offsets outside the text go to the first or last line.
  for (const Case& c : {Case{-1, 0}, Case{0, 0}, Case{4, 0}, Case{5, 1}, Case{9, 1}, Case{10, 2}, Case{13, 3},
                        Case{19, 4}, Case{500, 4}}) {
    EXPECT_EQ(LineOfOffset(*chapter, c.offset), c.line) << c.offset;
  }
  using P = std::pair<int, int>;
  // The pair is the paragraph's first and last line, both inclusive.
  EXPECT_EQ(ParagraphOfLine(*chapter, 0), P(0, 1));
  EXPECT_EQ(ParagraphOfLine(*chapter, 1), P(0, 1));
  EXPECT_EQ(ParagraphOfLine(*chapter, 2), P(2, 2));
  EXPECT_EQ(ParagraphOfLine(*chapter, 4), P(3, 4));

  LaidOutChapter empty;
  EXPECT_EQ(LineOfOffset(empty, 10), 0);
  EXPECT_EQ(ParagraphOfLine(empty, 3), P(0, 0));
}

TEST(ClearChapterContent, EmptiesEverythingButTheFonts) {
  auto chapter = LaidOut("a\x16" "0010\x16", 100);
  chapter->links.push_back({});
  chapter->targets.push_back({});
  chapter->InsertMarker(0, 5);
  ClearChapterContent(*chapter);
  EXPECT_FALSE(chapter->HasText());
  EXPECT_TRUE(chapter->layout.lines.empty());
  EXPECT_TRUE(chapter->layout.paragraphFirstLines.empty());
  EXPECT_TRUE(chapter->layout.anchors.empty());
  EXPECT_TRUE(chapter->links.empty());
  EXPECT_TRUE(chapter->targets.empty());
  EXPECT_TRUE(chapter->annotationIds.empty());
  EXPECT_TRUE(chapter->markerOffsets.empty());
  EXPECT_NE(chapter->layout.styleFonts.fonts[0], nullptr);
}

// Every line table, whatever the text: lines tile the text in order, each
// holds at least one byte unless a code ended it, paragraphs start at lines.
void ExpectSoundTable(const LaidOutChapter& chapter, const std::string& what) {
  SCOPED_TRACE(what);
  const auto& lines = chapter.layout.lines;
  ASSERT_FALSE(lines.empty());
  ASSERT_EQ(lines[0].start, 0);
  for (size_t i = 0; i < lines.size(); ++i) {
    const CLineRec& l = lines[i];
    const size_t stop = l.start + l.count;
    if (i + 1 < lines.size()) {
      // Strictly rising starts mean that even an empty line moves on by at least one byte.
      ASSERT_LT(l.start, lines[i + 1].start) << i;
      ASSERT_LE(stop, lines[i + 1].start) << i;
      // 0x0E and its percentage byte take two bytes, a paragraph end one. A bigger gap would be
      // text that belongs to no line.
      ASSERT_LE(lines[i + 1].start - stop, 2u) << i;  // a paragraph end, rule kind or indent code
    } else {
      ASSERT_EQ(stop, chapter.layout.textEnd);
    }
    const int align = l.flags & kAlignMask;
    ASSERT_TRUE(align == kAlignLeft || align == kAlignCentre || align == kAlignRight) << i;
    ASSERT_EQ(l.flags & 0x80, 0);
  }
  const auto& paragraphs = chapter.layout.paragraphFirstLines;
  ASSERT_FALSE(paragraphs.empty());
  ASSERT_EQ(paragraphs[0], 0);
  // As the indices rise strictly, checking the last one against the table covers them all.
  for (size_t i = 1; i < paragraphs.size(); ++i) ASSERT_LT(paragraphs[i - 1], paragraphs[i]);
  ASSERT_LT(paragraphs.back(), lines.size());
}

TEST(LayoutChapter, HostileTextIsLaidOutSafely) {
  struct Case {
    std::string what;
    std::string text;
  };
  // With the empty last line, 65535 paragraph ends make 65536 paragraphs, whose last index, 65535,
  // is the largest a uint16_t holds. The string with a zero byte needs its explicit length, or it
  // would end at that byte.
  std::vector<Case> cases = {
      {"65535 bytes without a break character", std::string(65535, 'x')},
      {"65535 paragraph ends", std::string(65535, '\x02')},
      {"65535 indent codes", std::string(65535, '\x0E')},
      {"an anchor without its closing byte", "ab\x16" "0010 and more text"},
      {"an anchor too short for its digits", "ab\x16" "01\x16" "cd"},
      {"a colour code cut short", "ab\x1F\x02" "FF"},
      {"a colour code of non-digits", "ab\x1F\x02" "zz!!~~cd"},
      {"codes cut short by the end", "a\x0E"},
      {"a number code at the end", "a\x18"},
      {"a skip code at the end", "a\x1C" "b"},
      {"a zero byte inside the text", std::string("ab\0cd", 5)},
      {"nested and extreme indents", "\x0E\x7F" "a\x0E\x7F" "b\x0E\x32" "c\x0E\x80" "d\x0E\x99\x0E\x99" "e"},
  };
  // The seed is fixed, so the soups are the same in each run and a failing one can be found again
  // by its number.
  std::mt19937 random(7);
  const std::string alphabet = std::string("\x02\x07\x0E\x12\x13\x14\x15\x16\x17\x18\x19\x1A\x1B\x1C\x1D\x1E\x1F\x95\x99\xDD\xE2", 21) +
                               "0123456789aAfF -./:;\\xyz";
  for (int n = 0; n < 200; ++n) {
    std::string soup(random() % 400, ' ');
    for (char& c : soup) c = alphabet[random() % alphabet.size()];
    cases.push_back({"soup " + std::to_string(n), soup});
  }
  for (const Case& c : cases) {
    // 0 and 1 are narrower than a character, 21 is one pixel short of an anchor, and even 100000
    // cannot hold 65535 characters of 6 pixels, 393210 in all.
    for (int width : {0, 1, 21, 228, 100000}) {
      // Made anew for each width, because layout writes into the anchors' digits.
      auto chapter = LaidOut(c.text, width);
      ExpectSoundTable(*chapter, c.what + " at " + std::to_string(width));
      // The text never grows or shrinks.
      EXPECT_EQ(chapter->TextLength(), c.text.size());
    }
  }
}

}  // namespace
}  // namespace quorvel
