/*
 * Builds fonts from a face name, a point size and style flags, in two ways. CreateStyledFont looks
 * for a style by name and forces weight and slant only when that name came from the flags;
 * CreateFaceFont scores the face's styles by slant and weight. Both fall back to the stock font's
 * description unless kFontFlagMustExist is set, and both then set the height for the device. The
 * functions after them supply a screen context or wrap the handle in a CFont.
 */
#include "view/render/fonts.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>

namespace quorvel::render {
namespace {

using platform::FontStyleInfo;
using platform::LogFont;

char16_t FoldCase(char16_t c) {
  if (c >= u'A' && c <= u'Z') return static_cast<char16_t>(c + 32);
  // Adding 32 reaches the small letter in the Latin-1 block too, but 0xD7 is the multiplication
  // sign and would turn into the division sign 0xF7. Other characters are compared as they are.
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return static_cast<char16_t>(c + 32);
  return c;
}

// The style name wanted, and whether it was derived from the flags as
// "Italic", "Bold" or "Bold Italic".
struct WantedStyle {
  std::u16string name;
  bool derived = false;
};

WantedStyle WantedStyleFor(std::optional<std::u16string_view> styleName, unsigned flags) {
  // A name given by the caller wins, and the bold and italic flags then change nothing in
  // CreateStyledFont.
  if (styleName) return {std::u16string(*styleName), false};
  const bool italic = flags & kFontFlagItalic;
  const bool bold = flags & kFontFlagBold;
  if (italic && !bold) return {u"Italic", true};
  if (bold && !italic) return {u"Bold", true};
  if (bold && italic) return {u"Bold Italic", true};
  // Not derived, so the weight and slant of the matched font are kept.
  return {u"Regular", false};
}

// The description matched for the face, or none when the face is not
// installed.
std::optional<LogFont> MatchFace(platform::IDeviceContext& dc, std::u16string_view face,
                                 const std::u16string& wanted) {
  LogFont result;
  bool offered = false;
  dc.EnumFontFamilies(face, [&](const FontStyleInfo& info) {
    offered = true;
    // Kept even when the style does not match: if no style name fits, the last one offered is
    // used.
    result = info.logFont;
    if (info.trueType) return !SameFontName(info.styleName, wanted);
    // A font without styles of its own: plain, then made what is wanted.
    result.weight = platform::kFontWeightNormal;
    result.italic = false;
    if (SameFontName(wanted, u"Bold") || SameFontName(wanted, u"Bold Italic")) {
      result.weight = platform::kFontWeightBold;
    }
    if (SameFontName(wanted, u"Italic") || SameFontName(wanted, u"Bold Italic")) result.italic = true;
    return false;
  });
  // Nothing offered means nothing matched, whatever the face name.
  if (!offered || !SameFontName(result.faceName, face)) return std::nullopt;
  return result;
}

// The pixel height of pointSize on dc, as a LogFont wants it (negative:
// the em height). Unsigned and truncating, as point sizes are.
int32_t EmHeight(platform::IDeviceContext& dc, unsigned pointSize) {
  // At 96 pixels per inch 9 points give 96 * 9 / 72 = 12 and 10 points give 13, the fraction
  // dropped. Multiplying first keeps the division from losing more.
  const uint32_t pixels = static_cast<uint32_t>(dc.GetLogPixelsY()) * pointSize / 72u;
  return -static_cast<int32_t>(std::min<uint32_t>(pixels, INT32_MAX));
}

}  // namespace

bool SameFontName(std::u16string_view a, std::u16string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char16_t x, char16_t y) { return FoldCase(x) == FoldCase(y); });
}

platform::FontHandle CreateStyledFont(platform::IDeviceContext& dc, std::optional<std::u16string_view> face,
                                      std::optional<std::u16string_view> styleName, unsigned pointSize,
                                      unsigned flags) {
  const WantedStyle wanted = WantedStyleFor(styleName, flags);
  std::optional<LogFont> matched;
  if (face) matched = MatchFace(dc, *face, wanted.name);
  if (!matched) {
    // Also reached when no face was given at all.
    if (flags & kFontFlagMustExist) return nullptr;
    matched = dc.GetStockFont()->Description();
  }
  LogFont d = *matched;
  d.width = 0;
  d.height = EmHeight(dc, pointSize);
  d.strikeOut = flags & kFontFlagStrikeOut;
  d.underline = flags & kFontFlagUnderline;
  // Sets weight and slant outright, so a face without a bold style, or the stock font, is still
  // asked for in bold.
  if (wanted.derived) {
    d.italic = flags & kFontFlagItalic;
    d.weight = (flags & kFontFlagBold) ? platform::kFontWeightBold : platform::kFontWeightNormal;
  }
  return dc.CreateFontIndirect(d);
}

platform::FontHandle CreateFaceFont(platform::IDeviceContext& dc, std::u16string_view face, unsigned pointSize,
                                    unsigned flags) {
  const bool italic = flags & kFontFlagItalic;
  const int weight = (flags & kFontFlagBold) ? platform::kFontWeightBold : platform::kFontWeightNormal;
  // The best style: the slant asked first, then the nearest weight; the
  // first of equals in the face's order.
  LogFont best;
  bool found = false;
  int bestScore = INT_MAX;
  dc.EnumFontFamilies(face, [&](const FontStyleInfo& info) {
    // The 10000 outweighs any usual weight difference, so slant decides first. For upright bold at
    // 700, an upright 400 scores 300, an upright 600 scores 100 and an italic 700 scores 10000;
    // the 600 wins.
    const int score = (info.logFont.italic == italic ? 0 : 10000) + std::abs(info.logFont.weight - weight);
    if (score < bestScore) {
      bestScore = score;
      best = info.logFont;
      found = true;
    }
    return true;
  });
  if (!found || !SameFontName(best.faceName, face)) {
    if (flags & kFontFlagMustExist) return nullptr;
    best = dc.GetStockFont()->Description();
  }
  LogFont d = best;
  d.width = 0;
  d.height = EmHeight(dc, pointSize);
  // What the face has no style for, the context makes.
  d.italic = italic;
  // Near weights are kept as the face has them: 600 stays for a wanted 700, while 400 is raised to
  // 700.
  if (std::abs(d.weight - weight) > 100) d.weight = weight;
  d.underline = flags & kFontFlagUnderline;
  d.strikeOut = flags & kFontFlagStrikeOut;
  return dc.CreateFontIndirect(d);
}

platform::FontHandle CreateStyledFont(platform::IGraphics& graphics, platform::IDeviceContext* dc,
                                      std::optional<std::u16string_view> face,
                                      std::optional<std::u16string_view> styleName, unsigned pointSize,
                                      unsigned flags) {
  if (dc) return CreateStyledFont(*dc, face, styleName, pointSize, flags);
  // Held only for this call, when the caller has no context to measure with.
  const std::unique_ptr<platform::IDeviceContext> screen = graphics.GetScreenDC();
  if (!screen) return nullptr;
  return CreateStyledFont(*screen, face, styleName, pointSize, flags);
}

std::unique_ptr<CFont> MakeFont(platform::IGraphics& graphics, platform::IDeviceContext* dc,
                                std::optional<std::u16string_view> face, unsigned pointSize, bool bold,
                                bool italic, bool underline, std::optional<std::u16string_view> styleName) {
  // kFontFlagMustExist is never among these flags, so a missing face leads to the stock font's
  // description instead of a refusal.
  const unsigned flags = (bold ? kFontFlagBold : 0u) | (italic ? kFontFlagItalic : 0u) |
                         (underline ? kFontFlagUnderline : 0u);
  platform::FontHandle handle = CreateStyledFont(graphics, dc, face, styleName, pointSize, flags);
  if (!handle) return nullptr;
  return std::make_unique<CFont>(std::move(handle));
}

std::unique_ptr<CFont> MakeScreenFont(platform::IGraphics& graphics, std::optional<std::u16string_view> face,
                                      unsigned pointSize, bool bold, bool italic, bool underline,
                                      std::optional<std::u16string_view> styleName) {
  // Must outlive the MakeFont call below, which borrows it as a raw pointer.
  const std::unique_ptr<platform::IDeviceContext> screen = graphics.GetScreenDC();
  if (!screen) return nullptr;
  return MakeFont(graphics, screen.get(), face, pointSize, bold, italic, underline, styleName);
}

}  // namespace quorvel::render
