// Layout and painting with the real fonts agree: a line's recorded width
// is where its ink ends, and taps find the characters that were painted.
#include <gtest/gtest.h>

#include "platform/qt/qt_device_context.h"
#include "platform/qt/qt_graphics.h"
#include "tests/render/chapter_fixture.h"
#include "view/render/chapter_items.h"
#include "view/render/layout.h"
#include "view/render/paint.h"
#include "view/render/style.h"
#include "view/render/typography.h"

namespace quorvel {
using namespace quorvel::render;
namespace {

bool Dark(const QImage& image, int x, int y) { return qGray(image.pixel(x, y)) < 160; }

TEST(RealFonts, CentredLinesArePaintedWithinTheirRecordedWidth) {
  auto chapter = testing::MakeChapter("\x14" "Centred words\x02\x14\x1A" "Bold centred words\x02\x14\x1B" "Italic here");
  QImage image = platform::MakeCanvas(240, 60);
  platform::QtDeviceContext dc(&image);
  LayoutChapter(*chapter, dc, 228);
  ASSERT_EQ(GetLineCount(*chapter), 3);
  for (int line = 0; line < 3; ++line) {
    const CLineRec& rec = chapter->layout.lines[line];
    PaintLine(*chapter, dc, line, 0, line * 20, 14, 228);
    const int start = 228 / 2 - rec.width / 2;
    int first = -1, last = -1;
    for (int x = 0; x < 240; ++x) {
      for (int y = line * 20; y < line * 20 + 14; ++y) {
        if (Dark(image, x, y)) {
          if (first < 0) first = x;
          last = x;
        }
      }
    }
    SCOPED_TRACE(line);
    ASSERT_GE(first, 0);
    EXPECT_GE(first, start - 1);
    EXPECT_LE(last, start + rec.width + 1);  // italic may lean a pixel out
    EXPECT_GT(last, start + rec.width - 4);
  }
}

// A line's glyphs stay inside its band (the handheld face's descenders at
// the base size used to reach a pixel below it), and the line painted
// below leaves the band above as it was: no descender is cut.
TEST(RealFonts, DescendersStayInsideTheirBandAndTheNextLineLeavesThem) {
  platform::QtGraphics graphics;
  for (const char16_t* face : {kHandheldFace, kSerifFace, kSansFace}) {
    for (unsigned points : {9u, 12u, 16u}) {
      SCOPED_TRACE(QString::fromUtf16(face).toStdString() + " " + std::to_string(points));
      Typography typography(graphics);
      typography.SetTextPoints(points);
      ReadingLook look;
      look.face = face;
      typography.SetLook(look);
      constexpr int kTop = 20;
      auto pageOf = [&](int lines, int& h) {
        auto chapter = testing::MakeChapter("gjpqy Tgjpqy gjpqy\x02gjpqy Tgjpqy gjpqy");
        chapter->layout.styleFonts.face = face;
        chapter->layout.styleFonts.pointSize = points;
        QImage image = platform::MakeCanvas(400, 120);
        platform::QtDeviceContext dc(&image);
        LayoutChapter(*chapter, dc, 400);
        EXPECT_EQ(GetLineCount(*chapter), 2);
        h = GetLineHeight(typography, dc);
        PaintLines(typography, *chapter, dc, 0, {0, kTop, 400, kTop + lines * h}, {0, 0, 400, 120});
        return image;
      };
      int h = 0;
      const QImage one = pageOf(1, h);
      const QImage two = pageOf(2, h);
      int inside = 0;
      for (int y = 0; y < one.height(); ++y) {
        for (int x = 0; x < one.width(); ++x) {
          if (!Dark(one, x, y)) continue;
          ASSERT_GE(y, kTop);
          ASSERT_LT(y, kTop + h) << "ink below the band at x " << x;
          ++inside;
          EXPECT_TRUE(Dark(two, x, y)) << x << "," << y;
        }
      }
      EXPECT_GT(inside, 0);
    }
  }
}

TEST(RealFonts, TapsFindThePaintedCharacters) {
  auto chapter = testing::MakeChapter("Wide MMM and thin iii, \x1A" "bold WWW\x19 plain");
  platform::QtGraphics graphics;
  auto dc = graphics.GetScreenDC();
  LayoutChapter(*chapter, *dc, 1000);
  // Each character's left edge, summed from single measurements in its style.
  int x = 0;
  uint8_t style = kPlainLeft;
  const std::string_view text = chapter->TextView();
  for (size_t i = 0; i < text.size(); ++i) {
    const auto b = static_cast<uint8_t>(text[i]);
    if (b < 0x20) {
      style = AddStyle(style, b == 0x1A ? kStyleBold : 0);
      continue;
    }
    dc->SelectFont(chapter->layout.styleFonts.fonts[StyleFontIndex(style)]);
    EXPECT_EQ(HitTestLine(*chapter, *dc, 0, 0, 1000, x), static_cast<int>(i)) << i;
    const char16_t c = b;
    x += dc->GetTextExtent(std::u16string_view(&c, 1)).cx;
  }
  EXPECT_EQ(x, chapter->layout.lines[0].width);
  EXPECT_EQ(HitTestLine(*chapter, *dc, 0, 0, 1000, x), -1);
}

// Words in bold, italic, underlined and coloured runs, laid out at many
// widths with the real fonts: every cut line ends after a break character
// (no word is split, whatever run its end lies in), and the last byte of
// each line is hit at its recorded right edge and nothing after it.
TEST(RealFonts, StyledWordsAreNeverSplitAndLineEndsAreHitWhereLaidOut) {
  const std::string text =
      "The \x1A" "riddles\x19 of the \x1B" "Commands\x19 menu, \x1A\x1E" "Goto Navigator\x19 and \x1F\x02"
      "C00000" "Resource Navigation\x1F\x04 open the \x1A" "chapters\x19; a \x1B" "tap/click\x19 on "
      "\x1E" "underlined\x19 words follows them: \x1A" "Bold\x1B" "Italic\x19 words end here.";
  platform::QtGraphics graphics;
  auto dc = graphics.GetScreenDC();
  for (int width = 90; width <= 240; width += 3) {
    SCOPED_TRACE(width);
    auto chapter = testing::MakeChapter(text);
    LayoutChapter(*chapter, *dc, width);
    const auto& lines = chapter->layout.lines;
    ASSERT_GT(lines.size(), 1u);
    for (size_t i = 0; i < lines.size(); ++i) {
      const CLineRec& line = lines[i];
      // The last character the line shows.
      int last = line.start + line.count - 1;
      while (last >= line.start && chapter->Text()[last] < 0x20) --last;
      ASSERT_GE(last, line.start);
      if (i + 1 < lines.size()) EXPECT_TRUE(IsBreakChar(chapter->Text()[last])) << "line " << i << " ends in a word";
      EXPECT_EQ(HitTestLine(*chapter, *dc, static_cast<int>(i), 0, width, line.width - 1), last) << "line " << i;
      EXPECT_EQ(HitTestLine(*chapter, *dc, static_cast<int>(i), 0, width, line.width), -1) << "line " << i;
    }
  }
}

}  // namespace
}  // namespace quorvel
