/*
 * Checks how a style byte turns into a font, a pair of colours and character widths.
 * CreateStyleFonts fills the font table, SelectStyleFont picks from it and sets the context's
 * colours, and MeasureStyleChar keeps widths in the same table. The state shared between calls is
 * that table and the font selected in the context, so a font has to be selected before its widths
 * can be kept.
 */
#include "view/render/style_fonts.h"

#include <gtest/gtest.h>

#include "platform/code_page.h"
#include "platform/fixed_metrics_dc.h"
#include "view/render/style.h"

namespace quorvel {
using namespace quorvel::render;
namespace {

using platform::FixedMetricsDC;

TEST(StyleByte, OneUpdateRule) {
  struct Case {
    uint8_t style, add, expected;
  };
  // The alignments are the bits 0x10, 0x20 and 0x40 for left, centre and right. Adding 0 clears
  // bold and italic but leaves 0x10, while adding left to 0x40 replaces the bit and gives 0x10,
  // not 0x50.
  const Case cases[] = {
      {0x10 | kStyleBold | kStyleItalic, 0, 0x10},                      // plain keeps the alignment
      {0x10 | kStyleBold, kStyleItalic, 0x10 | kStyleBold | kStyleItalic},  // styles add up
      {0x10 | kStyleReverse, kAlignCentre, 0x20 | kStyleReverse},        // one alignment at a time
      {0x20 | kStyleBold, kAlignRight, 0x40 | kStyleBold},
      {0x40, kAlignLeft, 0x10},
  };
  for (const Case& c : cases) EXPECT_EQ(AddStyle(c.style, c.add), c.expected) << int(c.style) << "+" << int(c.add);
}

TEST(StyleFonts, EachStyleByteGetsTheFontOfItsBoldItalicUnderline) {
  FixedMetricsDC dc;
  LaidOutChapter chapter;
  CreateStyleFonts(dc, chapter.layout.styleFonts);
  for (int style = 0; style < 128; ++style) {
    const platform::FontHandle font = SelectStyleFont(chapter, dc, static_cast<uint8_t>(style));
    ASSERT_NE(font, nullptr);
    const platform::LogFont& d = font->Description();
    EXPECT_EQ(d.faceName, u"Tahoma");
    EXPECT_EQ(d.height, -12);
    // Comparing two conditions tests both directions: bold bytes get weight 700 and the others
    // must not, whatever their alignment or reverse bits.
    EXPECT_EQ(d.weight == 700, (style & kStyleBold) != 0) << style;
    EXPECT_EQ(d.italic, (style & kStyleItalic) != 0) << style;
    EXPECT_EQ(d.underline, (style & kStyleUnderline) != 0) << style;
  }
}

TEST(StyleFonts, ColoursFollowReverseVideo) {
  FixedMetricsDC dc;
  LaidOutChapter chapter;
  // No fonts are created here, so the colours must be set even without a font. Reverse swaps the
  // pair: 0x0000CC moves from the text to the background.
  chapter.layout.currentColour = 0x0000CC;
  SelectStyleFont(chapter, dc, kAlignCentre | kStyleBold);
  EXPECT_EQ(dc.GetTextColor(), 0x0000CCu);
  EXPECT_EQ(dc.GetBkColor(), platform::kWhite);
  SelectStyleFont(chapter, dc, kAlignLeft | kStyleReverse);
  EXPECT_EQ(dc.GetTextColor(), platform::kWhite);
  EXPECT_EQ(dc.GetBkColor(), 0x0000CCu);
}

TEST(StyleFonts, MissingFontsStayMissing) {
  FixedMetricsDC dc;
  dc.Config().failFontCreation = true;
  LaidOutChapter chapter;
  CreateStyleFonts(dc, chapter.layout.styleFonts);
  EXPECT_EQ(SelectStyleFont(chapter, dc, kStyleBold), nullptr);
}

TEST(MeasureStyleChar, CachesPerFontAndByteOnlyWhileThatFontIsSelected) {
  FixedMetricsDC dc;
  CStyleFonts fonts;
  CreateStyleFonts(dc, fonts);
  dc.SelectFont(fonts.fonts[StyleFontIndex(kStyleBold)]);
  // Counting starts after the setup. The two bold bytes differ in alignment alone and share one
  // font, so together they cost one measurement; the two italic calls add two more, giving before
  // + 3.
  const int before = dc.Config().extentCalls;
  EXPECT_EQ(MeasureStyleChar(fonts, dc, kStyleBold, 'a'), 6);
  EXPECT_EQ(MeasureStyleChar(fonts, dc, kStyleBold | kAlignRight, 'a'), 6);
  EXPECT_EQ(dc.Config().extentCalls, before + 1);
  // Another style's font is not the one selected: measured each time, never kept.
  MeasureStyleChar(fonts, dc, kStyleItalic, 'a');
  MeasureStyleChar(fonts, dc, kStyleItalic, 'a');
  EXPECT_EQ(dc.Config().extentCalls, before + 3);
  EXPECT_EQ(fonts.widths[StyleFontIndex(kStyleItalic)]['a'], CStyleFonts::kUnknownWidth);
}

// A context whose widths differ per character and per font, to show that
// cached widths are those of measuring every time.
class VaryingDC : public FixedMetricsDC {
 public:
  platform::Size GetTextExtent(std::u16string_view text) override {
    FixedMetricsDC::GetTextExtent(text);
    int w = 0;
    // In a bold font 'a' (97) is 3 + 97 % 7 + 700 / 350 = 3 + 6 + 2 = 11 wide. The font is
    // dereferenced, so one must be selected first.
    for (char16_t c : text) w += 3 + c % 7 + GetSelectedFont()->Description().weight / 350;
    return {w, 14};
  }
};

TEST(MeasureStyleChar, CachedWidthsEqualMeasuringEveryTime) {
  VaryingDC dc;
  CStyleFonts fonts;
  CreateStyleFonts(dc, fonts);
  // The first pass fills the cache and the second reads it back.
  for (int pass = 0; pass < 2; ++pass) {
    for (uint8_t style : {uint8_t{0}, uint8_t{kStyleBold}, uint8_t{kStyleItalic | kStyleUnderline}}) {
      dc.SelectFont(fonts.fonts[StyleFontIndex(style)]);
      // The counter is an int because a uint8_t would wrap at 0xFF and never reach 0x100.
      for (int b = 0x20; b < 0x100; ++b) {
        const uint8_t byte = static_cast<uint8_t>(b);
        const std::u16string wide = platform::AnsiToWide(&byte, 1);
        ASSERT_EQ(MeasureStyleChar(fonts, dc, style, byte), dc.GetTextExtent(wide).cx) << b;
      }
    }
  }
}

}  // namespace
}  // namespace quorvel
