// The eight style fonts of a chapter: creating them, choosing one and its
// colours for a style byte, and measuring a character in one.
#pragma once

#include <cstdint>

#include "platform/graphics.h"
#include "view/render/chapter_layout.h"

namespace quorvel::render {

// Creates the style fonts (of fonts.face at fonts.pointSize, through
// CreateFaceFont, in the index order of CStyleFonts) on dc, once; a font
// that cannot be made stays nullptr.
void CreateStyleFonts(platform::IDeviceContext& dc, CStyleFonts& fonts);

// The colour a title's colour is drawn in under the chapter's theme: the
// title's default colour is the theme's text, any other colour is made
// readable on the theme's background (ReadableOn).
platform::Colour DrawnColour(const LaidOutChapter& chapter, platform::Colour colour);

// Sets the text and background colours of dc for the style byte and returns
// the chapter's style font for it (nullptr when missing); the caller selects
// it. Reverse video: background in the drawn current colour (the theme's
// hit colour for the default colour), text in the theme's background;
// otherwise the drawn current colour on the theme's background.
platform::FontHandle SelectStyleFont(const LaidOutChapter& chapter, platform::IDeviceContext& dc, uint8_t style);

// The width of byte (0x20-0xFF), converted through the code page, as dc
// measures it in the selected font. When that font is the style font of
// `style` the result is kept in fonts and reused: a width never changes.
int MeasureStyleChar(CStyleFonts& fonts, platform::IDeviceContext& dc, uint8_t style, uint8_t byte);

}  // namespace quorvel::render
