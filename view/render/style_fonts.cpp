/*
 * Builds a chapter's style fonts once, then draws and measures with them. CreateStyleFonts has to
 * run first, since SelectStyleFont and MeasureStyleChar only look fonts up. Callers select the
 * returned font before measuring, otherwise the width is measured afresh and not kept.
 */
#include "view/render/style_fonts.h"

#include "platform/code_page.h"
#include "view/render/fonts.h"
#include "view/render/style.h"

namespace quorvel::render {

void CreateStyleFonts(platform::IDeviceContext& dc, CStyleFonts& fonts) {
  if (fonts.created) return;
  struct Kind {
    bool bold, italic, underline;
  };
  // The order has to agree with StyleFontIndex: index 3, for instance, is bold, italic and
  // underlined.
  constexpr Kind kKinds[CStyleFonts::kCount] = {
      {false, false, false}, {true, false, false}, {true, false, true},  {true, true, true},
      {true, true, false},   {false, false, true}, {false, true, true},  {false, true, false},
  };
  for (int i = 0; i < CStyleFonts::kCount; ++i) {
    const unsigned flags = (kKinds[i].bold ? kFontFlagBold : 0u) | (kKinds[i].italic ? kFontFlagItalic : 0u) |
                           (kKinds[i].underline ? kFontFlagUnderline : 0u);
    fonts.fonts[i] = CreateFaceFont(dc, fonts.face, fonts.pointSize, flags);
  }
  // Widths measured with earlier fonts no longer apply. The flag is set last, so an exception
  // above lets the next call start over.
  fonts.ForgetWidths();
  fonts.created = true;
}

platform::Colour DrawnColour(const LaidOutChapter& chapter, platform::Colour colour) {
  const CChapterLayout& layout = chapter.layout;
  if (colour == layout.defaultColour) return layout.theme.text;
  CChapterLayout& memo = const_cast<LaidOutChapter&>(chapter).layout;
  // The memo holds one result keyed by colour and background, so a theme change recomputes it
  // without a reset.
  if (memo.readableFrom != colour || memo.readableOn != layout.theme.background) {
    memo.readableTo = ReadableOn(colour, layout.theme.background);
    memo.readableFrom = colour;
    memo.readableOn = layout.theme.background;
  }
  return memo.readableTo;
}

platform::FontHandle SelectStyleFont(const LaidOutChapter& chapter, platform::IDeviceContext& dc, uint8_t style) {
  const Theme& theme = chapter.layout.theme;
  const platform::Colour current = chapter.layout.currentColour;
  if (style & kStyleReverse) {
    dc.SetBkColor(current == chapter.layout.defaultColour ? theme.hit : DrawnColour(chapter, current));
    dc.SetTextColor(theme.background);
  } else {
    dc.SetBkColor(theme.background);
    dc.SetTextColor(DrawnColour(chapter, current));
  }
  return chapter.layout.styleFonts.fonts[StyleFontIndex(style)];
}

int MeasureStyleChar(CStyleFonts& fonts, platform::IDeviceContext& dc, uint8_t style, uint8_t byte) {
  const int index = StyleFontIndex(style);
  const platform::FontHandle& font = fonts.fonts[index];
  // With a null font or another one selected, the cache is neither read nor written, so no foreign
  // width gets in.
  const bool cacheable = font && dc.GetSelectedFont() == font;
  int32_t& slot = fonts.widths[index][byte];
  if (cacheable && slot != CStyleFonts::kUnknownWidth) return slot;
  const std::u16string wide = platform::AnsiToWide(&byte, 1);
  const int width = dc.GetTextExtent(wide).cx;
  if (cacheable) slot = width;
  return width;
}

}  // namespace quorvel::render
