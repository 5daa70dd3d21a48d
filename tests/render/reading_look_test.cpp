// The reading look: the contrast rule over a table of colours and themes,
// painting in a theme, and the line bands under page geometries.
#include "view/render/reading_look.h"

#include <gtest/gtest.h>

#include "platform/fixed_metrics_dc.h"
#include "tests/render/chapter_fixture.h"
#include "view/render/line_bands.h"
#include "view/render/page_paint.h"
#include "view/render/paint.h"

namespace quorvel {
using namespace quorvel::render;
namespace {

using platform::Colour;
using platform::DrawCall;
using platform::MakeColour;
using testing::LaidOut;

TEST(ContrastRatio, FollowsTheRelativeLuminanceFormula) {
  EXPECT_NEAR(ContrastRatio(platform::kBlack, platform::kWhite), 21.0, 1e-9);
  EXPECT_NEAR(ContrastRatio(platform::kWhite, platform::kWhite), 1.0, 1e-9);
  // #777777 on white is the usual 4.48:1, just short.
  EXPECT_NEAR(ContrastRatio(MakeColour(0x77, 0x77, 0x77), platform::kWhite), 4.48, 0.01);
}

TEST(ReadableOn, EveryColourReadsOnEveryTheme) {
  const Colour colours[] = {
      platform::kBlack, platform::kWhite, MakeColour(0xFF, 0xFF, 0x00), MakeColour(0x00, 0x00, 0xFF),
      MakeColour(0xFF, 0x00, 0x00), MakeColour(0x00, 0x80, 0x00), MakeColour(0x77, 0x77, 0x77),
      MakeColour(0x80, 0x80, 0x80), MakeColour(0x40, 0x40, 0x40), MakeColour(0xF4, 0xEC, 0xD8),
      MakeColour(0x1E, 0x1E, 0x1E), MakeColour(0x00, 0xFF, 0xFF), MakeColour(0xFF, 0x00, 0xFF),
      MakeColour(0x8A, 0xB4, 0xF8), MakeColour(0x43, 0x34, 0x22),
  };
  const Theme themes[] = {ThemeOf(ThemeKind::kLight), ThemeOf(ThemeKind::kSepia), ThemeOf(ThemeKind::kDark),
                          DesktopTheme(MakeColour(0x80, 0x80, 0x80), platform::kBlack, platform::kBlack,
                                       platform::kBlack)};
  for (const Theme& theme : themes) {
    // The theme's own colours read on its background too.
    for (Colour own : {theme.text, theme.link, theme.marker, theme.headerText}) {
      EXPECT_GE(ContrastRatio(own, theme.background), kMinimumContrast) << ThemeName(theme.kind) << " " << own;
    }
    EXPECT_GE(ContrastRatio(theme.background, theme.hit), kMinimumContrast) << ThemeName(theme.kind);
    for (Colour c : colours) {
      SCOPED_TRACE(::testing::Message() << ThemeName(theme.kind) << " colour " << std::hex << c);
      const Colour drawn = ReadableOn(c, theme.background);
      EXPECT_GE(ContrastRatio(drawn, theme.background), kMinimumContrast);
      if (ContrastRatio(c, theme.background) >= kMinimumContrast) EXPECT_EQ(drawn, c);
    }
  }
}

TEST(ReadableOn, KeepsTheHueOfAShiftedColour) {
  // Yellow on white darkens to an olive, still more red and green than blue;
  // pure blue on dark lightens, still bluest.
  const Colour olive = ReadableOn(MakeColour(0xFF, 0xFF, 0x00), platform::kWhite);
  EXPECT_GT(platform::RedOf(olive), platform::BlueOf(olive) + 40);
  EXPECT_NEAR(platform::RedOf(olive), platform::GreenOf(olive), 2);
  const Colour blue = ReadableOn(MakeColour(0x00, 0x00, 0xFF), ThemeOf(ThemeKind::kDark).background);
  EXPECT_GT(platform::BlueOf(blue), platform::RedOf(blue) + 40);
  EXPECT_GT(platform::BlueOf(blue), platform::GreenOf(blue) + 40);
}

TEST(PaintLines, DrawsInTheThemeWithTitleColoursMadeReadable) {
  platform::FixedMetricsGraphics graphics;
  Typography typography(graphics);
  const Theme dark = ThemeOf(ThemeKind::kDark);
  typography.SetLook({dark, {}});
  // Plain text, then dark blue (unreadable on dark), then a reversed hit.
  auto chapter = LaidOut("ab\x1F\x02" "000040cd\x1F\x04\x1D" "ef", 400);
  auto dc = graphics.MakeDC();
  PaintLines(typography, *chapter, *dc, 0, {4, 20, 200, 100}, {0, 0, 240, 320});
  std::vector<DrawCall> texts;
  for (const DrawCall& c : dc->Calls()) {
    if (c.kind == DrawCall::Kind::kText) texts.push_back(c);
    if (c.kind == DrawCall::Kind::kFill) EXPECT_EQ(c.colour, dark.background);
  }
  ASSERT_EQ(texts.size(), 3u);
  EXPECT_EQ(texts[0].text, u"ab");
  EXPECT_EQ(texts[0].colour, dark.text);
  EXPECT_EQ(texts[0].bkColour, dark.background);
  EXPECT_EQ(texts[1].text, u"cd");
  EXPECT_GE(ContrastRatio(texts[1].colour, dark.background), kMinimumContrast);
  EXPECT_GT(platform::BlueOf(texts[1].colour), platform::RedOf(texts[1].colour));
  EXPECT_EQ(texts[2].text, u"ef");
  EXPECT_EQ(texts[2].bkColour, dark.hit);
  EXPECT_EQ(texts[2].colour, dark.background);
}

TEST(PaintLines, DrawsLinkTextInTheThemesLinkColour) {
  platform::FixedMetricsGraphics graphics;
  Typography typography(graphics);
  auto chapter = LaidOut("go there now", 400);
  CLinkRec link;
  link.textOffset = 3;
  link.length = 5;
  chapter->links.push_back(link);
  const auto textsIn = [&](const Theme& theme) {
    typography.SetLook({theme, {}});
    auto dc = graphics.MakeDC();
    PaintLines(typography, *chapter, *dc, 0, {4, 20, 200, 100}, {0, 0, 240, 320});
    std::vector<std::pair<std::u16string, Colour>> out;
    for (const DrawCall& c : dc->Calls()) {
      if (c.kind == DrawCall::Kind::kText) out.emplace_back(c.text, c.colour);
    }
    return out;
  };
  const Theme dark = ThemeOf(ThemeKind::kDark);
  EXPECT_EQ(textsIn(dark), (std::vector<std::pair<std::u16string, Colour>>{
                               {u"go ", dark.text}, {u"there", dark.link}, {u" now", dark.text}}));
  // The light theme draws links as the title does: one run, as the handheld did.
  EXPECT_EQ(textsIn(ThemeOf(ThemeKind::kLight)),
            (std::vector<std::pair<std::u16string, Colour>>{{u"go there now", platform::kBlack}}));
}

TEST(LineBands, PlaceAndFindLinesAlike) {
  // Two paragraphs of three and two lines ("aaa bbb ccc" at 4 characters a line).
  auto chapter = LaidOut("aaa bbb ccc\x0D" "ddd eee", 24);
  ASSERT_EQ(GetLineCount(*chapter), 5);
  constexpr int h = platform::kFixedLineHeight;
  struct Case {
    PageGeometry geometry;
    int tops[5];
  };
  const Case cases[] = {
      {{}, {0, 14, 28, 42, 56}},
      {{0, 0, 0, 150, 0}, {0, 21, 42, 63, 84}},
      {{0, 0, 0, 100, 50}, {0, 14, 28, 49, 63}},  // 7 after the first paragraph's last line
      {{0, 0, 0, 200, 100}, {0, 28, 56, 98, 126}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.geometry.spacing << "/" << c.geometry.paragraphSpace);
    for (int line = 0; line < 5; ++line) {
      EXPECT_EQ(LineTop(*chapter, 0, line, h, c.geometry), c.tops[line]);
      EXPECT_EQ(LineAtY(*chapter, 0, c.tops[line], h, c.geometry), line);
      if (line > 0) EXPECT_EQ(LineAtY(*chapter, 0, c.tops[line] - 1, h, c.geometry), line - 1);
      EXPECT_EQ(LineTop(*chapter, line, line, h, c.geometry), 0);
    }
    EXPECT_EQ(LineAtY(*chapter, 0, 100000, h, c.geometry), 5);
    EXPECT_EQ(LinesFitting(*chapter, 0, c.tops[3], h, c.geometry), 3);
    EXPECT_EQ(LinesFitting(*chapter, 0, c.tops[3] - 1, h, c.geometry), 2);
  }
}

TEST(TextRectOf, MarginsNarrowAndLongLinesCentre) {
  const platform::Rect client{0, 0, 1000, 600};
  EXPECT_EQ(TextRectOf(client, {}, 14), TextRectOf(client));
  EXPECT_EQ(TextRectOf(client, {30, 10, 0, 100, 0}, 14), (platform::Rect{34, 30, 962, 590}));
  // 100 characters of 14 * 0.42 = 588 pixels, centred in the 928 left.
  const platform::Rect column = TextRectOf(client, {30, 10, 100, 100, 0}, 14);
  EXPECT_EQ(column.Width(), 588);
  EXPECT_EQ(column.left, 34 + (928 - 588) / 2);
  // Margins wider than the window leave an empty column, not a negative one.
  EXPECT_EQ(TextRectOf({0, 0, 40, 40}, {100, 100, 0, 100, 0}, 14).Width(), 0);
}

}  // namespace
}  // namespace quorvel
