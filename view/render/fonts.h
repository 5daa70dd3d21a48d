// Font creation: a face name, a point size and style wishes, matched against
// the installed fonts.
//
// None of these throw except std::bad_alloc from the graphics service; a
// font that cannot be made comes back as nullptr, and callers then work
// without it.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/graphics.h"

namespace quorvel::render {

// Font request flags.
enum FontRequestFlags : unsigned {
  kFontFlagItalic = 1,
  kFontFlagUnderline = 2,
  kFontFlagStrikeOut = 4,
  kFontFlagBold = 8,
  kFontFlagMustExist = 16,  // fail instead of falling back when the face is not installed
};

// A font object: owns its font handle and releases it when destroyed.
class CFont {
 public:
  explicit CFont(platform::FontHandle handle) : handle_(std::move(handle)) {}
  CFont(const CFont&) = delete;
  CFont& operator=(const CFont&) = delete;
  const platform::FontHandle& Handle() const { return handle_; }

 private:
  platform::FontHandle handle_;
};

// A font of the face at pointSize, styled by the style name (e.g. "Bold
// Italic") or, without one, by the flags. Enumeration and creation run on
// dc. A TrueType style of the face whose name matches is taken whole;
// otherwise the face's last TrueType style, or its first other font with
// weight and italic set from the wanted name. When the face is absent or
// not installed the stock variable-pitch font stands in, unless flags hold
// kFontFlagMustExist (then nullptr). The height is -(96 x pointSize / 72).
platform::FontHandle CreateStyledFont(platform::IDeviceContext& dc, std::optional<std::u16string_view> face,
                                      std::optional<std::u16string_view> styleName, unsigned pointSize,
                                      unsigned flags);
// The same on dc, or when dc is nullptr on the screen's context, obtained
// for the call and released before returning; nullptr without a screen.
platform::FontHandle CreateStyledFont(platform::IGraphics& graphics, platform::IDeviceContext* dc,
                                      std::optional<std::u16string_view> face,
                                      std::optional<std::u16string_view> styleName, unsigned pointSize,
                                      unsigned flags);

// A body font of the face at pointSize for the bold, italic, underline and
// strike-out flags: the face's own style whose slant is the one asked and
// whose weight is nearest the one asked (a real bold or italic face where
// the family has one); when it has none of that slant, or none within 100
// of the weight, its nearest style made italic or bold by the context. A
// face that is not installed gets the stock font (nullptr with
// kFontFlagMustExist). The height is as for CreateStyledFont.
platform::FontHandle CreateFaceFont(platform::IDeviceContext& dc, std::u16string_view face, unsigned pointSize,
                                    unsigned flags);

// CreateStyledFont with the bold, italic and underline flags as asked,
// wrapped in a font object; nullptr when no font was made.
std::unique_ptr<CFont> MakeFont(platform::IGraphics& graphics, platform::IDeviceContext* dc,
                                std::optional<std::u16string_view> face, unsigned pointSize, bool bold,
                                bool italic, bool underline,
                                std::optional<std::u16string_view> styleName = std::nullopt);
// MakeFont on the screen's context.
std::unique_ptr<CFont> MakeScreenFont(platform::IGraphics& graphics, std::optional<std::u16string_view> face,
                                      unsigned pointSize, bool bold, bool italic, bool underline,
                                      std::optional<std::u16string_view> styleName = std::nullopt);

// Face and style names are compared without regard to case (ASCII and
// Latin-1 letters).
bool SameFontName(std::u16string_view a, std::u16string_view b);

}  // namespace quorvel::render
