#include "view/render/paint.h"

#include <gtest/gtest.h>

#include <cstring>
#include <span>

#include "platform/fixed_metrics_dc.h"
#include "tests/render/chapter_fixture.h"
#include "tests/titles/title_test_util.h"
#include "view/render/bitmaps.h"
#include "view/render/style.h"

namespace quorvel {
using namespace quorvel::render;
namespace {

using platform::DrawCall;
using platform::FixedMetricsDC;
using platform::Rect;
using testing::LaidOut;

std::vector<DrawCall> CallsOf(const FixedMetricsDC& dc, DrawCall::Kind kind) {
  std::vector<DrawCall> out;
  for (const DrawCall& c : dc.Calls()) {
    if (c.kind == kind) out.push_back(c);
  }
  return out;
}

std::vector<std::pair<std::u16string, int>> Texts(const FixedMetricsDC& dc) {
  std::vector<std::pair<std::u16string, int>> out;
  for (const DrawCall& c : CallsOf(dc, DrawCall::Kind::kText)) out.emplace_back(c.text, c.rect.left);
  return out;
}

using TextsAt = std::vector<std::pair<std::u16string, int>>;

TEST(PaintLine, AlignsLinesInTheirBand) {
  struct Case {
    const char* what;
    std::string text;
    int lineWidth;  // forced into the line record
    int bandWidth;
    int x;
  };
  const Case cases[] = {
      {"centred: 201 / 2 - 100 / 2", "\x14" "abc", 100, 201, 10 + 50},
      {"right aligned", "\x15" "abc", 18, 100, 10 + 82},
      {"right aligned and wider than the band: from 0", "\x15" "abc", 300, 100, 0},
      {"left aligned", "abc", 18, 100, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto chapter = LaidOut(c.text, 1000);
    chapter->layout.lines[0].width = static_cast<uint16_t>(c.lineWidth);
    FixedMetricsDC dc;
    PaintLine(*chapter, dc, 0, 10, 0, 14, c.bandWidth);
    EXPECT_EQ(Texts(dc), (TextsAt{{u"abc", c.x}}));
  }
}

TEST(PaintLine, DrawsRunsAndItemsInOrderWithTheirAdvances) {
  // An indent of 12 on the second line of an indented block.
  auto chapter = LaidOut("\x0E\x03" "ab\x18\x07" "cd\x07" "e\x95" "f\x16" "0010\x16" "g\x16" "0031\x16" "h", 400);
  ASSERT_EQ(GetLineCount(*chapter), 2);
  ASSERT_EQ(chapter->layout.lines[1].indent, 12);
  FixedMetricsDC dc;
  PaintLine(*chapter, dc, 1, 4, 20, 14, 400);
  const int x = 4 + 12;
  EXPECT_EQ(Texts(dc), (TextsAt{{u"ab", x},
                                {u"7", x + 12},
                                {u"cd", x + 12 + 35},
                                {u"e", x + 59 + 12},
                                {u"f", x + 77 + 10},
                                {u"g", x + 93 + 22},
                                {u"h", x + 121 + 22}}));
  const auto blts = CallsOf(dc, DrawCall::Kind::kBlt);
  ASSERT_EQ(blts.size(), 3u);
  EXPECT_EQ(blts[0].rect, (Rect{x + 59, 20, x + 71, 32}));   // annotation, 12 x 12
  EXPECT_EQ(blts[1].rect, (Rect{x + 93, 22, x + 115, 34}));  // picture, centred in 22 x 16
  EXPECT_EQ(blts[2].rect, (Rect{x + 121, 22, x + 143, 34}));
  FixedMetricsDC pictures;
  const auto image = std::dynamic_pointer_cast<const platform::FixedBitmap>(LoadBitmapResource(pictures, kIdbImage));
  const auto table = std::dynamic_pointer_cast<const platform::FixedBitmap>(LoadBitmapResource(pictures, kIdbTable));
  EXPECT_EQ(std::dynamic_pointer_cast<const platform::FixedBitmap>(blts[1].bitmap)->Pixels(), image->Pixels());
  EXPECT_EQ(std::dynamic_pointer_cast<const platform::FixedBitmap>(blts[2].bitmap)->Pixels(), table->Pixels());
  const auto bullets = CallsOf(dc, DrawCall::Kind::kEllipse);
  ASSERT_EQ(bullets.size(), 1u);
  EXPECT_EQ(bullets[0].rect, (Rect{x + 77 + 3, 25, x + 77 + 7, 29}));
  // On the page's own background: the band is filled already.
  for (const DrawCall& t : CallsOf(dc, DrawCall::Kind::kText)) EXPECT_EQ(t.options, platform::kEtoTransparent);
}

// Text fills its cells only where its background is not the page's, so a
// line never paints over the descenders of the line above that reach into
// its band.
TEST(PaintLine, TextFillsItsCellsOnlyOffThePageBackground) {
  struct Case {
    const char* text;
    bool hit;
    unsigned options;
  };
  const Case cases[] = {
      {"plain", false, platform::kEtoTransparent},
      {"\x1F\x02" "C00000" "red", false, platform::kEtoTransparent},
      {"\x1D" "reverse", false, platform::kEtoOpaque},
      {"hit", true, platform::kEtoOpaque},
  };
  for (const ThemeKind theme : {ThemeKind::kLight, ThemeKind::kDark}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.text) + " " + std::string(ThemeName(theme)));
      auto chapter = LaidOut(c.text, 200);
      chapter->layout.theme = ThemeOf(theme);
      const uint32_t start = 0;
      HitHighlights hits;
      if (c.hit) hits = {std::span<const uint32_t>(&start, 1), static_cast<uint32_t>(std::strlen(c.text))};
      FixedMetricsDC dc;
      PaintLine(*chapter, dc, 0, 0, 0, 14, 200, hits);
      const auto texts = CallsOf(dc, DrawCall::Kind::kText);
      ASSERT_EQ(texts.size(), 1u);
      EXPECT_EQ(texts[0].options, c.options);
    }
  }
}

TEST(PaintLine, RulesSpanTheirShareOfTheWidth) {
  struct Case {
    uint8_t kind;
    int from, to, lines;
  };
  // Band at x 10, width 120, line height 14: the rule at y 20 + 7.
  const Case cases[] = {{0xDD, 10, 130, 1}, {0xDE, 50, 90, 1}, {0xDF, 40, 100, 1},
                        {0xE0, 10, 130, 2}, {0xE1, 50, 90, 2}, {0xE2, 40, 100, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.kind));
    auto chapter = LaidOut(std::string("\x12") + char(c.kind) + "next", 120);
    FixedMetricsDC dc;
    PaintLine(*chapter, dc, 0, 10, 20, 14, 120);
    EXPECT_TRUE(Texts(dc).empty());
    const auto lines = CallsOf(dc, DrawCall::Kind::kLine);
    ASSERT_EQ(lines.size(), static_cast<size_t>(c.lines));
    for (int i = 0; i < c.lines; ++i) EXPECT_EQ(lines[i].rect, (Rect{c.from, 27 + i, c.to, 27 + i}));
  }
  // Without a kind byte: a single full rule.
  auto chapter = LaidOut("\x12" "next", 120);
  FixedMetricsDC dc;
  PaintLine(*chapter, dc, 0, 10, 20, 14, 120);
  ASSERT_EQ(CallsOf(dc, DrawCall::Kind::kLine).size(), 1u);
  EXPECT_EQ(CallsOf(dc, DrawCall::Kind::kLine)[0].rect, (Rect{10, 27, 130, 27}));
}

TEST(PaintLine, StylesAndColoursReachTheText) {
  auto chapter = LaidOut("a\x1A" "b\x1F\x02" "0000ff" "c\x1D" "d\x1F\x04" "e", 200);
  FixedMetricsDC dc;
  PaintLine(*chapter, dc, 0, 0, 0, 14, 200);
  const auto texts = CallsOf(dc, DrawCall::Kind::kText);
  ASSERT_EQ(texts.size(), 5u);
  EXPECT_EQ(texts[0].font.weight, 400);
  EXPECT_EQ(texts[1].font.weight, 700);
  EXPECT_EQ(texts[2].colour, 0xFF0000u);  // blue
  EXPECT_EQ(texts[2].bkColour, platform::kWhite);
  EXPECT_EQ(texts[3].colour, platform::kWhite);  // reverse: white on the current colour
  EXPECT_EQ(texts[3].bkColour, 0xFF0000u);
  EXPECT_EQ(texts[4].colour, 0u);  // back to the default colour
  EXPECT_EQ(chapter->layout.currentColour, 0u);
}

TEST(PaintLine, ReverseVideoContinuesOnTheNextLineInTheLineColour) {
  auto chapter = LaidOut("\x1F\x02" "008000" "\x1D" "aaaa bbbb", 37);
  ASSERT_EQ(GetLineCount(*chapter), 2);
  FixedMetricsDC dc;
  chapter->layout.currentColour = 0x123456;  // left from painting elsewhere
  PaintLine(*chapter, dc, 1, 0, 0, 14, 37);
  const auto texts = CallsOf(dc, DrawCall::Kind::kText);
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].colour, platform::kWhite);
  EXPECT_EQ(texts[0].bkColour, 0x008000u);
}

// The line is cut at the space of the bold run, before the colour code:
// the next line starts bold and black, takes the colour again, and is
// painted and hit where layout put its bytes.
TEST(PaintLine, ALineCutAtAnEarlierRunsBreakGoesOnInTheStyleAndColourThere) {
  auto chapter = LaidOut("\x1A" "aa \x1F\x02" "CC0000" "bbbb", 37);
  ASSERT_EQ(GetLineCount(*chapter), 2);
  const CLineRec& second = chapter->layout.lines[1];
  EXPECT_EQ(second.start, 4);
  EXPECT_EQ(second.flags & kStyleMask, kStyleBold);
  EXPECT_EQ(second.colour, 0u);
  FixedMetricsDC dc;
  PaintLine(*chapter, dc, 1, 10, 0, 14, 37);
  const auto texts = CallsOf(dc, DrawCall::Kind::kText);
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].text, u"bbbb");
  EXPECT_EQ(texts[0].rect.left, 10);
  EXPECT_EQ(texts[0].font.weight, 700);
  EXPECT_EQ(texts[0].colour, 0x0000CCu);  // red, readable on white
  EXPECT_EQ(HitTestLine(*chapter, dc, 1, 10, 37, 10), 12);
  EXPECT_EQ(HitTestLine(*chapter, dc, 1, 10, 37, 10 + 23), 15);
  EXPECT_EQ(HitTestLine(*chapter, dc, 1, 10, 37, 10 + 24), -1);
}

TEST(PaintLine, LongRunsAreDrawnInPieces) {
  auto chapter = LaidOut(std::string(1000, 'x'), 100000);
  FixedMetricsDC dc;
  const platform::FontHandle before = dc.GetSelectedFont();
  PaintLine(*chapter, dc, 0, 0, 0, 14, 100000);
  EXPECT_EQ(Texts(dc), (TextsAt{{std::u16string(512, u'x'), 0}, {std::u16string(488, u'x'), 512 * 6}}));
  EXPECT_EQ(dc.GetSelectedFont(), before);
  dc.ClearCalls();
  PaintLine(*chapter, dc, 1, 0, 0, 14, 100);  // no such line
  PaintLine(*chapter, dc, -1, 0, 0, 14, 100);
  EXPECT_TRUE(dc.Calls().empty());
}

TEST(PaintLines, PaintsTheLinesMeetingTheUpdateRectangle) {
  platform::FixedMetricsGraphics graphics;
  Typography typography(graphics);
  auto chapter = LaidOut("l0\x02" "l1\x02" "l2\x02" "l3\x02" "l4\x02" "l5", 100);
  auto dc = graphics.MakeDC();
  // Text rectangle 4..96 x 20..62: three lines of 14; update only the middle one.
  const int visited = PaintLines(typography, *chapter, *dc, 1, {4, 20, 96, 62}, {0, 34, 240, 48});
  EXPECT_EQ(visited, 3);
  const auto fills = CallsOf(*dc, DrawCall::Kind::kFill);
  ASSERT_FALSE(fills.empty());
  EXPECT_EQ(fills[0].rect, (Rect{4, 20, 96 + 4, 62}));  // widened by 3 dialog units
  EXPECT_EQ(fills[0].colour, platform::kWhite);
  EXPECT_EQ(Texts(*dc), (TextsAt{{u"l2", 4}}));
  EXPECT_EQ(CallsOf(*dc, DrawCall::Kind::kText)[0].rect.top, 34);

  dc->ClearCalls();
  EXPECT_EQ(PaintLines(typography, *chapter, *dc, 4, {4, 20, 96, 100}, {0, 0, 240, 320}), 2);
  EXPECT_EQ(Texts(*dc), (TextsAt{{u"l4", 4}, {u"l5", 4}}));
}

TEST(PaintOneLine, ClearsItsBandFirst) {
  platform::FixedMetricsGraphics graphics;
  Typography typography(graphics);
  auto chapter = LaidOut("\x14" "mid", 100);
  auto dc = graphics.MakeDC();
  PaintOneLine(typography, *chapter, *dc, 0, 10, 30, 100);
  ASSERT_GE(dc->Calls().size(), 2u);
  EXPECT_EQ(dc->Calls()[0].kind, DrawCall::Kind::kFill);
  EXPECT_EQ(dc->Calls()[0].rect, (Rect{10, 30, 110, 44}));
  EXPECT_EQ(Texts(*dc), (TextsAt{{u"mid", 10 + 50 - 9}}));
}

TEST(HitTestLine, FindsTheByteUnderTheTap) {
  // Line: "ab" 0x07 "c" anchor "d" at x 10; widths 6 6 12 6 22 6.
  auto chapter = LaidOut("\x07" "z\x02" "ab\x07" "c\x16" "0001\x16" "d", 200);
  ASSERT_EQ(GetLineCount(*chapter), 2);
  const int base = 3;  // the line's first byte
  struct Case {
    int tapX, offset;
  };
  const Case cases[] = {
      {9, -1},                // left of the first byte
      {10, base},             // on the left edge of 'a'
      {15, base},
      {16, base + 1},         // left edge of 'b'
      {22, base + 2},         // the annotation icon
      {33, base + 2},
      {34, base + 3},         // 'c'
      {40, base + 4},         // the anchor icon: its opening byte
      {61, base + 4},
      {62, base + 10},        // 'd', the last byte
      {67, base + 10},
      {68, -1},               // the gap after the last byte
  };
  FixedMetricsDC dc;
  for (const Case& c : cases) EXPECT_EQ(HitTestLine(*chapter, dc, 1, 10, 200, c.tapX), c.offset) << c.tapX;
  EXPECT_EQ(HitTestLine(*chapter, dc, 7, 10, 200, 20), -1);
}

TEST(HitTestLine, FollowsAlignmentIndentAndStyle) {
  // Centred "ab" (12 wide) in 100: starts at 0 + 50 - 6 = 44.
  auto chapter = LaidOut("\x14\x1A" "ab", 100);
  FixedMetricsDC dc;
  EXPECT_EQ(HitTestLine(*chapter, dc, 0, 0, 100, 43), -1);
  EXPECT_EQ(HitTestLine(*chapter, dc, 0, 0, 100, 44), 2);
  EXPECT_EQ(HitTestLine(*chapter, dc, 0, 0, 100, 50), 3);
  EXPECT_EQ(HitTestLine(*chapter, dc, 0, 0, 100, 56), -1);
}

}  // namespace
}  // namespace quorvel
