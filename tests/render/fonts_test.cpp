/*
 * Checks how a font is chosen from a list of installed styles and which description it is then
 * created with. The tables put their own fonts into a fixed-metrics context, ask for a face, a
 * size and flags, and compare the whole resulting description. The two table tests differ in the
 * rule: CreateStyledFont matches styles by name, CreateFaceFont by weight and slant. The remaining
 * tests cover the wrappers that find a context themselves, and creation that fails.
 */
#include "view/render/fonts.h"

#include <gtest/gtest.h>

#include "platform/fixed_metrics_dc.h"

namespace quorvel {
using namespace quorvel::render;
namespace {

using platform::FixedMetricsDC;
using platform::FixedMetricsGraphics;
using platform::FontStyleInfo;
using platform::LogFont;

// One installed style. The style name and the weight and italic values are set independently, so a
// test can make them disagree. The height of 20 appears in no expected result: the size must come
// from the points asked for.
FontStyleInfo Style(std::u16string face, std::u16string name, int weight, bool italic, bool trueType = true) {
  FontStyleInfo info;
  info.logFont.height = 20;
  info.logFont.weight = weight;
  info.logFont.italic = italic;
  info.logFont.faceName = std::move(face);
  info.styleName = std::move(name);
  info.trueType = trueType;
  return info;
}

struct StyledCase {
  const char* what;
  std::vector<FontStyleInfo> fonts;  // empty: the default fonts
  // No value means that no face was asked for, which is a different case from an empty face name.
  std::optional<std::u16string> face;
  std::optional<std::u16string> styleName;
  unsigned pointSize;
  unsigned flags;
  bool made;
  // Compared as a whole, so a field the case does not mention must still have its default value.
  LogFont expected;  // when made
};

// Heights are negative, which in a LogFont means character height and not cell height. At 96
// pixels per inch 9 points give 9 * 96 / 72 = 12, so -12; 8 points give 10.67, cut to -10.
LogFont Expect(std::u16string face, int height, int weight, bool italic, bool underline = false,
               bool strikeOut = false) {
  LogFont d;
  d.faceName = std::move(face);
  d.height = height;
  d.weight = weight;
  d.italic = italic;
  d.underline = underline;
  d.strikeOut = strikeOut;
  return d;
}

TEST(CreateStyledFont, MatchesStylesAgainstTheInstalledFonts) {
  // The style called Bold Italic is listed with weight 400 and no slant, so an expected 700 and
  // italic can only come from the flags.
  const std::vector<FontStyleInfo> oddBoldItalic = {Style(u"Tahoma", u"Regular", 400, false),
                                                    Style(u"Tahoma", u"Bold Italic", 400, false)};
  // Nothing here is called Regular. The walk runs to its end and keeps the values of the last
  // entry, weight 300 and italic, even though plain was asked for.
  const std::vector<FontStyleInfo> noRegular = {Style(u"Thin", u"Bold", 700, false),
                                                Style(u"Thin", u"Light", 300, true)};
  // The first entry is not TrueType and has no style name, so the walk ends there and never takes
  // the second. Its own 900 and italic are not kept either: the weight and slant follow the style
  // asked for, 700 upright for bold and 400 upright for Regular.
  const std::vector<FontStyleInfo> raster = {Style(u"Raster", u"", 900, true, false),
                                             Style(u"Raster", u"Bold", 100, false, true)};
  const StyledCase cases[] = {
      {"derived bold italic takes the TrueType style and forces weight and italic", oddBoldItalic, u"Tahoma",
       std::nullopt, 9, kFontFlagBold | kFontFlagItalic, true, Expect(u"Tahoma", -12, 700, true)},
      {"face matched without regard to case", {}, u"tAHOMA", std::nullopt, 9, kFontFlagItalic, true,
       Expect(u"Tahoma", -12, 400, true)},
      {"face not installed: stock font with size, underline and strike-out", {}, u"Nowhere", std::nullopt, 9,
       kFontFlagUnderline | kFontFlagStrikeOut | kFontFlagBold, true, Expect(u"System", -12, 700, false, true, true)},
      {"face not installed and must exist", {}, u"Nowhere", std::nullopt, 9, kFontFlagMustExist, false, {}},
      {"no face: stock font", {}, std::nullopt, std::nullopt, 9, 0, true, Expect(u"System", -12, 400, false)},
      {"no face and must exist", {}, std::nullopt, std::nullopt, 9, kFontFlagMustExist, false, {}},
      {"an empty face that nothing offers is not a match", {}, u"", std::nullopt, 9, kFontFlagMustExist, false, {}},
      {"Regular not installed: the last style's weight and italic stay", noRegular, u"Thin", std::nullopt, 9, 0,
       true, Expect(u"Thin", -12, 300, true)},
      {"8 points at 96 pixels per inch", {}, u"Tahoma", std::nullopt, 8, 0, true, Expect(u"Tahoma", -10, 400, false)},
      {"given style name: weight and italic as matched, flags aside", {}, u"Tahoma", u"italic", 9, kFontFlagBold,
       true, Expect(u"Tahoma", -12, 400, true)},
      {"a font without styles stops the walk, plain made bold", raster, u"Raster", std::nullopt, 9, kFontFlagBold,
       true, Expect(u"Raster", -12, 700, false)},
      {"a font without styles and a given style name", raster, u"Raster", u"Bold Italic", 9, 0, true,
       Expect(u"Raster", -12, 700, true)},
      {"a font without styles, Regular: made plain", raster, u"Raster", std::nullopt, 9, 0, true,
       Expect(u"Raster", -12, 400, false)},
  };
  for (const StyledCase& c : cases) {
    SCOPED_TRACE(c.what);
    FixedMetricsDC dc;
    // An empty list leaves the context's default fonts in place, which include Tahoma.
    if (!c.fonts.empty()) dc.Config().fonts = c.fonts;
    // These views point into the table entry, which outlives the call.
    std::optional<std::u16string_view> face, style;
    if (c.face) face = *c.face;
    if (c.styleName) style = *c.styleName;
    const platform::FontHandle font = CreateStyledFont(dc, face, style, c.pointSize, c.flags);
    ASSERT_EQ(font != nullptr, c.made);
    if (c.made) {
      EXPECT_EQ(font->Description(), c.expected);
    }
  }
}

// A body face's styles are found by weight and slant, whatever they are
// called: the family's own bold and italic where it has them, made by the
// context where it has not.
TEST(CreateFaceFont, TakesTheFamilysOwnStyleNearestTheWeightAndSlantAsked) {
  // The order is deliberate: the plain style is neither first nor last, so taking either end of
  // the list gives a wrong weight. Plain has to find Book at 400 and pass over ExtraLight at 200.
  const std::vector<FontStyleInfo> named = {Style(u"Dejo", u"Bold Oblique", 700, true),
                                            Style(u"Dejo", u"Book", 400, false),
                                            Style(u"Dejo", u"Oblique", 400, true),
                                            Style(u"Dejo", u"Bold", 700, false),
                                            Style(u"Dejo", u"ExtraLight", 200, false)};
  const std::vector<FontStyleInfo> regularOnly = {Style(u"Plain", u"Regular", 400, false)};
  // Bold asks for 700: Semibold is 100 away and Black 200, so Semibold is taken and keeps its 600.
  // Plain asks for 400: the nearest is still Semibold, but 200 away, so the font is made with
  // weight 400 instead.
  const std::vector<FontStyleInfo> heavy = {Style(u"Heavy", u"Semibold", 600, false),
                                            Style(u"Heavy", u"Black", 900, false)};
  struct Case {
    const char* what;
    std::vector<FontStyleInfo> fonts;
    std::u16string face;
    unsigned flags;
    bool made;
    LogFont expected;
  };
  const Case cases[] = {
      {"plain: Book, not the last style", named, u"Dejo", 0, true, Expect(u"Dejo", -12, 400, false)},
      {"bold", named, u"dejo", kFontFlagBold, true, Expect(u"Dejo", -12, 700, false)},
      {"italic: Oblique", named, u"Dejo", kFontFlagItalic, true, Expect(u"Dejo", -12, 400, true)},
      {"bold italic, underlined", named, u"Dejo", kFontFlagBold | kFontFlagItalic | kFontFlagUnderline, true,
       Expect(u"Dejo", -12, 700, true, true)},
      {"only a regular face: bold and italic made", regularOnly, u"Plain", kFontFlagBold | kFontFlagItalic, true,
       Expect(u"Plain", -12, 700, true)},
      {"a semibold is near enough for bold", heavy, u"Heavy", kFontFlagBold, true, Expect(u"Heavy", -12, 600, false)},
      {"nothing near plain: plain made from the nearest", heavy, u"Heavy", 0, true, Expect(u"Heavy", -12, 400, false)},
      {"the default Tahoma as before", {}, u"Tahoma", kFontFlagBold | kFontFlagItalic, true,
       Expect(u"Tahoma", -12, 700, true)},
      {"not installed: the stock font", named, u"Nowhere", kFontFlagBold, true, Expect(u"System", -12, 700, false)},
      {"not installed and must exist", named, u"Nowhere", kFontFlagMustExist, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FixedMetricsDC dc;
    if (!c.fonts.empty()) dc.Config().fonts = c.fonts;
    // The size is 9 points in every case, hence the height of -12 throughout.
    const platform::FontHandle font = CreateFaceFont(dc, c.face, 9, c.flags);
    ASSERT_EQ(font != nullptr, c.made);
    if (c.made) {
      EXPECT_EQ(font->Description(), c.expected);
    }
  }
}

TEST(CreateStyledFont, WithoutAContextUsesTheScreenAndFailsWithoutOne) {
  FixedMetricsGraphics graphics;
  EXPECT_NE(CreateStyledFont(graphics, nullptr, u"Tahoma", std::nullopt, 9, 0), nullptr);
  // With a null context the function obtains a screen context from graphics, and one font takes
  // exactly one.
  EXPECT_EQ(graphics.screenDCs, 1);
  EXPECT_NE(MakeScreenFont(graphics, u"Tahoma", 9, true, false, false), nullptr);

  // Without a screen there is nothing to measure or create with, and all three entry points answer
  // with null instead of throwing.
  graphics.screenAvailable = false;
  EXPECT_EQ(CreateStyledFont(graphics, nullptr, u"Tahoma", std::nullopt, 9, 0), nullptr);
  EXPECT_EQ(MakeFont(graphics, nullptr, u"Tahoma", 9, false, false, false), nullptr);
  EXPECT_EQ(MakeScreenFont(graphics, u"Tahoma", 9, false, false, false), nullptr);
}

TEST(MakeFont, PassesBoldItalicUnderlineOnlyAndNeverMustExist) {
  FixedMetricsGraphics graphics;
  auto dc = graphics.MakeDC();
  const auto font = MakeFont(graphics, dc.get(), u"Tahoma", 9, true, true, true);
  ASSERT_NE(font, nullptr);
  // The last false is strike-out, which MakeFont has no parameter for.
  EXPECT_EQ(font->Handle()->Description(), Expect(u"Tahoma", -12, 700, true, true, false));
  // A face that is not installed still gives a font: must-exist is never asked.
  EXPECT_NE(MakeFont(graphics, dc.get(), u"Nowhere", 9, false, false, false), nullptr);
}

// Two kinds of failure stay distinct: a context that gives no font leads to null, while an
// exception thrown during creation passes through to the caller.
TEST(CreateStyledFont, CreationFailureGivesNoFont) {
  FixedMetricsDC dc;
  dc.Config().failFontCreation = true;
  EXPECT_EQ(CreateStyledFont(dc, u"Tahoma", std::nullopt, 9, 0), nullptr);
  // Switched off again so that the exception is the only failure left to see.
  dc.Config().failFontCreation = false;
  dc.Config().fontCreationThrows = true;
  EXPECT_THROW(CreateStyledFont(dc, u"Tahoma", std::nullopt, 9, 0), std::bad_alloc);
}

}  // namespace
}  // namespace quorvel
