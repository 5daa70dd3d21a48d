/*
 * Checks the Qt fonts and drawing by measuring text and by reading pixels back from small
 * canvases. The font tests take a screen context from QtGraphics, create or enumerate fonts on it,
 * and compare names, metrics and widths; those that depend on an installed font skip themselves
 * when it is absent. The drawing tests paint through a QtDeviceContext inside an inner block, so
 * that the context is gone before the image is examined. Expected pixels lie on both sides of each
 * edge, which pins down where a shape stops as well as where it starts.
 */
#include "platform/qt/qt_graphics.h"

#include <gtest/gtest.h>

#include <QFile>

#include "platform/qt/qt_device_context.h"
#include "view/render/fonts.h"
#include "view/render/style_fonts.h"

namespace quorvel::platform {
using namespace quorvel::render;
namespace {

bool TahomaInstalled() { return QFile::exists("/usr/share/wine/fonts/tahoma.ttf"); }

// Collects each style the enumeration reports for a face; the callback returns true so that it
// carries on. A face that is not found gives an empty list.
std::vector<FontStyleInfo> Styles(IDeviceContext& dc, std::u16string_view face) {
  std::vector<FontStyleInfo> styles;
  dc.EnumFontFamilies(face, [&](const FontStyleInfo& info) {
    styles.push_back(info);
    return true;
  });
  return styles;
}

TEST(QtFonts, BundledTahomaIsOfferedAsTrueType) {
  if (!TahomaInstalled()) GTEST_SKIP() << "fonts-wine not installed";
  QtGraphics graphics;
  auto dc = graphics.GetScreenDC();
  // Asked for in lower case but expected back as "Tahoma", so the lookup must ignore case and
  // report the proper name.
  const auto styles = Styles(*dc, u"tahoma");
  // Without this the loop below would pass on an empty list.
  ASSERT_FALSE(styles.empty());
  for (const FontStyleInfo& s : styles) {
    EXPECT_TRUE(s.trueType);
    EXPECT_EQ(s.logFont.faceName, u"Tahoma");
  }
}

// How dark a text comes out: the sum over its pixels of how far each is
// from white.
int InkOf(const FontHandle& font, std::u16string_view text) {
  QImage image = MakeCanvas(300, 20);
  {
    QtDeviceContext dc(&image);
    dc.SelectFont(font);
    dc.SetTextColor(kBlack);
    dc.ExtTextOut(2, 2, 0, text);
  }
  int ink = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) ink += 255 - qGray(image.pixel(x, y));
  return ink;
}

// Bold style fonts are drawn in heavier strokes than plain ones, not only
// spaced wider (a bold face whose outlines are the regular ones would be).
TEST(QtFonts, BoldStyleFontsDrawHeavierStrokesThanPlainOnes) {
  QtGraphics graphics;
  auto dc = graphics.GetScreenDC();
  CStyleFonts fonts;
  CreateStyleFonts(*dc, fonts);
  const std::u16string text = u"Bold riddles and Commands";
  const int plain = InkOf(fonts.fonts[0], text);
  // With no ink at all for plain text, the comparison below would prove nothing.
  ASSERT_GT(plain, 0);
  // Index order: plain, bold, bold underline, bold italic underline, bold
  // italic; then underline, italic underline, italic.
  for (int bold : {1, 4}) {
    // Each bold font is paired with the one that differs from it in weight alone: 1 with 0, and
    // bold italic 4 with italic 7.
    const int regular = bold == 1 ? plain : InkOf(fonts.fonts[7], text);
    // Asks for more than a fifth extra ink: if the regular text sums to 1000, the bold must exceed
    // 1200.
    EXPECT_GT(InkOf(fonts.fonts[bold], text), regular * 6 / 5) << "style font " << bold;
    dc->SelectFont(fonts.fonts[bold]);
    const int boldWidth = dc->GetTextExtent(text).cx;
    dc->SelectFont(fonts.fonts[bold == 1 ? 0 : 7]);
    EXPECT_GT(boldWidth, dc->GetTextExtent(text).cx);
  }
}

TEST(QtFonts, ArialStandsInThroughItsMetricCompatibleSubstitute) {
  QtGraphics graphics;
  auto dc = graphics.GetScreenDC();
  if (!InstalledFamilyFor(u"Liberation Sans")) GTEST_SKIP() << "fonts-liberation not installed";
  const auto styles = Styles(*dc, u"Arial");
  ASSERT_FALSE(styles.empty());
  // The style carries the name that was asked for, not that of the substitute which supplies the
  // glyphs.
  EXPECT_EQ(styles[0].logFont.faceName, u"Arial");
  const FontHandle font = CreateStyledFont(*dc, u"Arial", std::nullopt, 9, kFontFlagMustExist);
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(font->Description().faceName, u"Arial");
  // Substitution must not catch every name: an unknown face still yields no styles.
  EXPECT_EQ(Styles(*dc, u"No Such Face Here").size(), 0u);
}

// Layout sums character widths and painting measures whole runs: the two
// must agree for every style font.
TEST(QtFonts, ARunMeasuresAsTheSumOfItsCharacters) {
  QtGraphics graphics;
  auto dc = graphics.GetScreenDC();
  CStyleFonts fonts;
  CreateStyleFonts(*dc, fonts);
  // Pairs such as AV and WA are commonly kerned, which would make the whole run narrower than its
  // characters measured singly.
  const std::u16string text = u"The quick brown fox, jumps over: the lazy dog; AVAWAY \u00e9\u00df 1234567890.";
  for (const FontHandle& font : fonts.fonts) {
    ASSERT_NE(font, nullptr);
    dc->SelectFont(font);
    int sum = 0;
    for (char16_t c : text) sum += dc->GetTextExtent(std::u16string_view(&c, 1)).cx;
    EXPECT_EQ(dc->GetTextExtent(text).cx, sum) << font->Description().weight << font->Description().italic;
  }
}

// Outline fonts measure as the device measured them: ascent and descent
// from the font's Windows metrics, so 9-point Tahoma lines are 14 high.
TEST(QtFonts, NinePointTahomaHasTheDevicesLineHeight) {
  if (!TahomaInstalled()) GTEST_SKIP() << "fonts-wine not installed";
  QtGraphics graphics;
  auto dc = graphics.GetScreenDC();
  const FontHandle font = CreateStyledFont(*dc, u"Tahoma", std::nullopt, 9, 0);
  ASSERT_NE(font, nullptr);
  // 9 points at 96 dots per inch are 9 * 96 / 72 = 12 pixels; by the Windows convention a negative
  // height gives the character height without internal leading.
  EXPECT_EQ(font->Description().height, -12);
  dc->SelectFont(font);
  const TextMetrics m = dc->GetTextMetrics();
  EXPECT_EQ(m.ascent, 12);
  EXPECT_EQ(m.descent, 2);
  EXPECT_EQ(m.height, 14);
  EXPECT_EQ(m.externalLeading, 0);
  EXPECT_EQ(dc->GetTextExtent(u"x").cy, 14);
}

// Each test gets its own fresh white canvas, and Pixel reads it back as a Colour for comparison.
class QtDrawing : public ::testing::Test {
 protected:
  QImage image = MakeCanvas(40, 30);
  Colour Pixel(int x, int y) const { return FromQColor(image.pixelColor(x, y)); }
};

// Right and bottom edges are exclusive: {2, 2, 5, 4} fills columns 2 to 4 and rows 2 to 3. Lines
// likewise leave out their end point, whichever way they run.
TEST_F(QtDrawing, FillsLinesAndInversionsHitExactlyTheirPixels) {
  {
    QtDeviceContext dc(&image);
    dc.FillSolidRect({2, 2, 5, 4}, MakeColour(255, 0, 0));
    dc.DrawLine(10, 10, 15, 10, kBlack);   // pixels 10..14
    dc.DrawLine(20, 12, 20, 9, kBlack);    // upwards: pixels 12..10
    dc.InvertRect({30, 0, 32, 1});
  }
  EXPECT_EQ(Pixel(2, 2), MakeColour(255, 0, 0));
  EXPECT_EQ(Pixel(4, 3), MakeColour(255, 0, 0));
  EXPECT_EQ(Pixel(5, 3), kWhite);
  EXPECT_EQ(Pixel(4, 4), kWhite);
  EXPECT_EQ(Pixel(10, 10), kBlack);
  EXPECT_EQ(Pixel(14, 10), kBlack);
  EXPECT_EQ(Pixel(15, 10), kWhite);
  EXPECT_EQ(Pixel(9, 10), kWhite);
  EXPECT_EQ(Pixel(20, 12), kBlack);
  EXPECT_EQ(Pixel(20, 10), kBlack);
  EXPECT_EQ(Pixel(20, 9), kWhite);
  EXPECT_EQ(Pixel(30, 0), kBlack);
  EXPECT_EQ(Pixel(31, 0), kBlack);
  EXPECT_EQ(Pixel(32, 0), kWhite);
  // The top byte of a QRgb is alpha. Inverting all 32 bits would turn it to 0, so this shows that
  // only the colour was inverted.
  EXPECT_EQ(image.pixel(30, 0) >> 24, 0xFFu);  // still opaque
}

TEST_F(QtDrawing, BitmapsCombineByRasterOperation) {
  const Colour red = MakeColour(255, 0, 0), green = MakeColour(0, 255, 0);
  {
    QtDeviceContext dc(&image);
    dc.FillSolidRect({0, 0, 40, 30}, MakeColour(255, 255, 0));
    // Pixels run row by row from the top: red and green above, white and black below.
    const std::vector<Colour> pixels = {red, green, kWhite, kBlack};
    const BitmapHandle bitmap = dc.CreateBitmap(2, 2, pixels);
    ASSERT_NE(bitmap, nullptr);
    // A 3 by 2 bitmap needs six pixels and only four are given, so no bitmap is made.
    EXPECT_EQ(dc.CreateBitmap(3, 2, pixels), nullptr);  // too few pixels
    dc.BitBlt(0, 0, 2, 2, *bitmap, 0, 0, kSrcCopy);
    dc.BitBlt(10, 0, 2, 2, *bitmap, 0, 0, kSrcAnd);
    // Starting at source pixel (1, 1) leaves one black pixel of the 5 by 5 asked for; the rest of
    // the target stays yellow.
    dc.BitBlt(20, 0, 5, 5, *bitmap, 1, 1, kSrcCopy);  // only the one pixel that exists
  }
  EXPECT_EQ(Pixel(0, 0), red);
  EXPECT_EQ(Pixel(1, 0), green);
  EXPECT_EQ(Pixel(1, 1), kBlack);
  EXPECT_EQ(Pixel(10, 0), red);                       // yellow AND red
  EXPECT_EQ(Pixel(10, 1), MakeColour(255, 255, 0));   // yellow AND white
  EXPECT_EQ(Pixel(11, 1), kBlack);
  EXPECT_EQ(Pixel(20, 0), kBlack);
  EXPECT_EQ(Pixel(21, 0), MakeColour(255, 255, 0));
}

TEST_F(QtDrawing, OpaqueTextFillsItsCellsWithTheBackground) {
  const Colour blue = MakeColour(0, 0, 255);
  Size extent;
  {
    QtDeviceContext dc(&image);
    dc.SelectFont(CreateStyledFont(dc, u"Tahoma", std::nullopt, 9, 0));
    dc.SetBkColor(blue);
    dc.SetTextColor(kWhite);
    // Spaces leave no ink, so any blue found comes from the background fill. The cells start at
    // column 1, so their last column is extent.cx and the next one must still be white.
    dc.ExtTextOut(1, 1, kEtoOpaque, u"  ");
    extent = dc.GetTextExtent(u"  ");
  }
  ASSERT_GT(extent.cx, 0);
  EXPECT_EQ(Pixel(1, 1), blue);
  EXPECT_EQ(Pixel(extent.cx, 1), blue);
  EXPECT_EQ(Pixel(extent.cx + 1, 1), kWhite);
  EXPECT_EQ(Pixel(1, extent.cy + 1), kWhite);
}

// The box spans 10 to 19 both ways. Its corner must stay white, which tells an ellipse from a
// filled rectangle.
TEST_F(QtDrawing, EllipseFillsItsBox) {
  {
    QtDeviceContext dc(&image);
    dc.FillEllipse({10, 10, 20, 20}, kBlack);
  }
  EXPECT_EQ(Pixel(15, 15), kBlack);
  EXPECT_EQ(Pixel(10, 10), kWhite);
  EXPECT_EQ(Pixel(21, 15), kWhite);
}

}  // namespace
}  // namespace quorvel::platform
