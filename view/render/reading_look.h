// How the reader draws a page, beside what the title itself says: the
// theme's colours and the page geometry (margins, line length, spacing).
//
// Plain data and pure functions. The default ReadingLook is the handheld's
// own look (light theme, no margins beyond the handheld's, single spacing),
// which every fixed-metrics layout and painting result is made with.
#pragma once

#include <string>
#include <string_view>

#include "platform/graphics.h"

namespace quorvel::render {

enum class ThemeKind { kLight, kSepia, kDark, kDesktop };

// The colours a page is drawn in. A title's own colours are shifted to read
// on `background` (ReadableOn); pictures are drawn as they are.
struct Theme {
  ThemeKind kind = ThemeKind::kLight;
  platform::Colour background = platform::kWhite;
  platform::Colour text = platform::kBlack;        // the title's default colour
  platform::Colour link = platform::kBlack;        // a followable link's text where the title gives none
  platform::Colour hit = platform::kBlack;         // the background of reverse video
  platform::Colour marker = platform::kBlack;      // bullets
  platform::Colour rule = platform::kBlack;        // horizontal rules
  platform::Colour headerBackground = platform::kWhite;
  platform::Colour headerText = platform::kBlack;
  platform::Colour headerRule = platform::kBlack;
  // Search hits: the band behind each, and the current one's band and text.
  platform::Colour hitBand = platform::MakeColour(0xC8, 0xDD, 0xF5);
  platform::Colour currentHitBand = platform::MakeColour(0x30, 0x8C, 0xC6);
  platform::Colour currentHitText = platform::kWhite;

  bool operator==(const Theme&) const = default;
};

// The fixed themes; kDesktop has no fixed colours and gives kLight's (the
// windowing layer fills it from the desktop's palette: DesktopTheme).
Theme ThemeOf(ThemeKind kind);
// A theme from the desktop's base (background) and text colours, with
// links, hits and the header derived from them.
Theme DesktopTheme(platform::Colour background, platform::Colour text, platform::Colour link,
                   platform::Colour highlight);

std::string_view ThemeName(ThemeKind kind);  // "Light", "Sepia", "Dark", "As the desktop"

// The text column of the page. Margins are pixels added to the handheld's
// own (4 left, 8 right, none above or below); maxLineChars > 0 limits the
// column to that many average characters, centred; spacing is in
// hundredths of the line height (100-200) and paragraphSpace in hundredths
// of a line after each paragraph's last line (0-100).
struct PageGeometry {
  int marginX = 0;
  int marginY = 0;
  int maxLineChars = 0;
  int spacing = 100;
  int paragraphSpace = 0;

  bool operator==(const PageGeometry&) const = default;
  // Limits every field to its range.
  PageGeometry Clamped() const;
};

enum class PresetKind { kHandheld, kComfortable };
std::string_view PresetName(PresetKind kind);  // "Handheld", "Comfortable"
// Handheld: today's handheld page, exactly. Comfortable: margins, a line
// length limit, 1.3 line spacing and half a line after a paragraph.
PageGeometry PresetGeometry(PresetKind kind);

// The body typefaces: the handheld's own face, and the serif and sans
// offered for a desktop (fonts-liberation's; another installed family may
// be chosen instead).
inline constexpr char16_t kHandheldFace[] = u"Tahoma";
inline constexpr char16_t kSerifFace[] = u"Liberation Serif";
inline constexpr char16_t kSansFace[] = u"Liberation Sans";
// The face a preset reads in: Handheld the handheld's, Comfortable the serif.
std::u16string_view PresetFace(PresetKind kind);

// The point size body text is drawn at when the user's text size is the
// normal one: the handheld's 9 points (12 pixels at 96 dots an inch) and a
// desktop's 12 (16 pixels). Handheld draws at the first, Comfortable at the
// second; a larger or smaller text size scales from there (BodyPointsAt).
inline constexpr unsigned kHandheldBodyPoints = 9;
inline constexpr unsigned kDesktopBodyPoints = 12;
unsigned PresetBodyPoints(PresetKind kind);

struct ReadingLook {
  Theme theme;
  PageGeometry geometry;
  // The family of chapter text; its bold, italic and underlined styles are
  // the family's own where it has them (CreateFaceFont).
  std::u16string face = kHandheldFace;
  // The body's point size at the normal text size (kHandheldBodyPoints or
  // kDesktopBodyPoints; 1-72).
  unsigned bodyPoints = kHandheldBodyPoints;

  bool operator==(const ReadingLook&) const = default;
};

// WCAG 2 relative luminance (0-1) and the contrast ratio of two colours (1-21).
double RelativeLuminance(platform::Colour colour);
double ContrastRatio(platform::Colour a, platform::Colour b);

inline constexpr double kMinimumContrast = 4.5;

// The colour drawn for `colour` on `background`: itself when its contrast
// reaches kMinimumContrast, otherwise the same hue and saturation with the
// lightness moved away from the background's just far enough (black or
// white when no lightness in that direction reaches it).
platform::Colour ReadableOn(platform::Colour colour, platform::Colour background);

}  // namespace quorvel::render
