/*
 * Works out page colours and geometry from plain values, keeping no state between calls.
 * ReadableOn measures contrast through relative luminance and, when it falls short, converts the
 * colour to hue, saturation and lightness, searches for a lightness that reads and converts back
 * to bytes. DesktopTheme passes text, link and highlight through it, while ThemeOf returns fixed
 * colours as written.
 */
#include "view/render/reading_look.h"

#include <algorithm>
#include <cmath>

namespace quorvel::render {
namespace {

using platform::Colour;
using platform::MakeColour;

// Undoes the sRGB encoding, since luminance must be summed from linear light. Channels 0 to 10
// fall on the straight segment (10 / 255 is about 0.039), 11 and up on the power curve.
double Linear(uint8_t channel) {
  const double c = channel / 255.0;
  return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// All three run from 0 to 1; the hue is a fraction of a full turn, not degrees.
struct Hsl {
  double h = 0, s = 0, l = 0;
};

Hsl ToHsl(Colour c) {
  const double r = platform::RedOf(c) / 255.0, g = platform::GreenOf(c) / 255.0, b = platform::BlueOf(c) / 255.0;
  const double hi = std::max({r, g, b}), lo = std::min({r, g, b});
  Hsl out;
  out.l = (hi + lo) / 2;
  const double d = hi - lo;
  // A grey has no hue and would divide by zero below, so it leaves with hue and saturation 0.
  if (d <= 0) return out;
  out.s = out.l > 0.5 ? d / (2 - hi - lo) : d / (hi + lo);
  if (hi == r) {
    // Adding 6 keeps the hue from going negative when blue exceeds green: (255, 0, 51) gives -0.2
    // + 6 = 5.8, then about 0.967 after the division.
    out.h = (g - b) / d + (g < b ? 6 : 0);
  } else if (hi == g) {
    out.h = (b - r) / d + 2;
  } else {
    out.h = (r - g) / d + 4;
  }
  out.h /= 6;
  return out;
}

double HueChannel(double p, double q, double t) {
  // The hue is within 0 to 1 and callers shift it by a third at most, so one wrap either way is
  // enough.
  if (t < 0) t += 1;
  if (t > 1) t -= 1;
  if (t < 1.0 / 6) return p + (q - p) * 6 * t;
  if (t < 0.5) return q;
  if (t < 2.0 / 3) return p + (q - p) * (2.0 / 3 - t) * 6;
  return p;
}

Colour FromHsl(const Hsl& c) {
  auto byte = [](double v) { return static_cast<uint8_t>(std::clamp(std::lround(v * 255), 0L, 255L)); };
  if (c.s <= 0) return MakeColour(byte(c.l), byte(c.l), byte(c.l));
  // q is the largest channel and p the smallest. For (122, 59, 16), l is 138/510 and s is 106/138,
  // which gives back q = 122/255 and p = 16/255.
  const double q = c.l < 0.5 ? c.l * (1 + c.s) : c.l + c.s - c.l * c.s;
  const double p = 2 * c.l - q;
  return MakeColour(byte(HueChannel(p, q, c.h + 1.0 / 3)), byte(HueChannel(p, q, c.h)),
                    byte(HueChannel(p, q, c.h - 1.0 / 3)));
}

// The lightness nearest the colour's own, between it and `end` (0 or 1),
// that reads on background; nothing when even `end` does not.
bool ShiftTowards(const Hsl& from, double end, Colour background, Colour& out) {
  Hsl probe = from;
  probe.l = end;
  // Testing the end first guarantees that the search has an answer; on failure out is left
  // untouched.
  if (ContrastRatio(FromHsl(probe), background) < kMinimumContrast) return false;
  double near = from.l, far = end;  // near fails, far reads
  for (int i = 0; i < 24; ++i) {
    probe.l = (near + far) / 2;
    (ContrastRatio(FromHsl(probe), background) >= kMinimumContrast ? far : near) = probe.l;
  }
  probe.l = far;
  out = FromHsl(probe);
  // Rounding to bytes may fall just short: step on until it reads.
  while (ContrastRatio(out, background) < kMinimumContrast && probe.l != end) {
    // The step is clamped to land exactly on end, which stops the loop at a colour already found
    // to read.
    probe.l = end > probe.l ? std::min(end, probe.l + 1.0 / 255) : std::max(end, probe.l - 1.0 / 255);
    out = FromHsl(probe);
  }
  return true;
}

}  // namespace

double RelativeLuminance(Colour colour) {
  return 0.2126 * Linear(platform::RedOf(colour)) + 0.7152 * Linear(platform::GreenOf(colour)) +
         0.0722 * Linear(platform::BlueOf(colour));
}

double ContrastRatio(Colour a, Colour b) {
  const double la = RelativeLuminance(a), lb = RelativeLuminance(b);
  // The 0.05 terms keep black from dividing by zero and cap the ratio at 1.05 / 0.05 = 21.
  // Argument order does not matter.
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

Colour ReadableOn(Colour colour, Colour background) {
  // A colour that already reads is returned bit for bit, without a trip through HSL. Grey 153 on
  // white does not, and is darkened to 118, the lightest grey that reaches 4.5.
  if (ContrastRatio(colour, background) >= kMinimumContrast) return colour;
  const Hsl hsl = ToHsl(colour);
  // Away from the background: darker on a light one, lighter on a dark one.
  const bool lightBackground = ContrastRatio(platform::kBlack, background) >= ContrastRatio(platform::kWhite, background);
  Colour out = colour;
  if (ShiftTowards(hsl, lightBackground ? 0.0 : 1.0, background, out)) return out;
  if (ShiftTowards(hsl, lightBackground ? 1.0 : 0.0, background, out)) return out;
  return lightBackground ? platform::kBlack : platform::kWhite;
}

Theme ThemeOf(ThemeKind kind) {
  // Fields a case does not set keep the light defaults, such as the white current-hit text under
  // sepia.
  Theme t;
  t.kind = kind;
  switch (kind) {
    case ThemeKind::kSepia:
      t.background = t.headerBackground = MakeColour(0xF4, 0xEC, 0xD8);
      t.text = t.headerText = MakeColour(0x43, 0x34, 0x22);
      t.link = MakeColour(0x7A, 0x3B, 0x10);
      t.hit = MakeColour(0x5B, 0x46, 0x2E);
      t.marker = t.rule = t.headerRule = MakeColour(0x6E, 0x5A, 0x42);
      t.hitBand = MakeColour(0xE6, 0xD3, 0xA3);
      t.currentHitBand = MakeColour(0x8A, 0x5A, 0x1E);
      break;
    case ThemeKind::kDark:
      t.background = MakeColour(0x1E, 0x1E, 0x1E);
      t.headerBackground = MakeColour(0x2A, 0x2A, 0x2A);
      t.text = t.headerText = MakeColour(0xDD, 0xDD, 0xDD);
      t.link = MakeColour(0x8A, 0xB4, 0xF8);
      t.hit = MakeColour(0xE8, 0xC5, 0x6A);
      t.marker = t.rule = t.headerRule = MakeColour(0x9A, 0x9A, 0x9A);
      t.hitBand = MakeColour(0x3A, 0x4A, 0x5E);
      t.currentHitBand = MakeColour(0x8A, 0xB4, 0xF8);
      t.currentHitText = MakeColour(0x10, 0x10, 0x10);
      break;
    case ThemeKind::kLight:
    case ThemeKind::kDesktop:
      break;
  }
  return t;
}

Theme DesktopTheme(Colour background, Colour text, Colour link, Colour highlight) {
  Theme t;
  t.kind = ThemeKind::kDesktop;
  t.background = t.headerBackground = background;
  t.text = t.headerText = ReadableOn(text, background);
  t.link = ReadableOn(link, background);
  t.hit = ReadableOn(highlight, background);
  // Copied after the text colour was adjusted, so bullets and rules read on the background too.
  t.marker = t.rule = t.headerRule = t.text;
  t.currentHitBand = highlight;
  // The current band keeps the raw highlight, so its text is whichever of white and black
  // contrasts more with it; white wins a tie.
  t.currentHitText = ContrastRatio(platform::kWhite, highlight) >= ContrastRatio(platform::kBlack, highlight)
                         ? platform::kWhite
                         : platform::kBlack;
  // A light tint of the highlight: three parts background to one of it.
  const auto mix = [&](uint8_t (*channel)(Colour)) {
    // The sum is done in int and peaks at 1020, so it cannot overflow; background 255 with
    // highlight 48 gives 813 / 4 = 203.
    return static_cast<uint8_t>((3 * channel(background) + channel(highlight)) / 4);
  };
  t.hitBand = MakeColour(mix(platform::RedOf), mix(platform::GreenOf), mix(platform::BlueOf));
  return t;
}

std::string_view ThemeName(ThemeKind kind) {
  switch (kind) {
    case ThemeKind::kSepia: return "Sepia";
    case ThemeKind::kDark: return "Dark";
    case ThemeKind::kDesktop: return "As the desktop";
    case ThemeKind::kLight: break;
  }
  return "Light";
}

PageGeometry PageGeometry::Clamped() const {
  PageGeometry g = *this;
  g.marginX = std::clamp(g.marginX, 0, 400);
  g.marginY = std::clamp(g.marginY, 0, 200);
  // Zero or less means no limit and must bypass the clamp, which would turn it into 20; a limit of
  // 5 does become 20.
  g.maxLineChars = g.maxLineChars <= 0 ? 0 : std::clamp(g.maxLineChars, 20, 400);
  g.spacing = std::clamp(g.spacing, 100, 200);
  g.paragraphSpace = std::clamp(g.paragraphSpace, 0, 100);
  return g;
}

std::string_view PresetName(PresetKind kind) {
  return kind == PresetKind::kComfortable ? "Comfortable" : "Handheld";
}

std::u16string_view PresetFace(PresetKind kind) {
  return kind == PresetKind::kComfortable ? kSerifFace : kHandheldFace;
}

unsigned PresetBodyPoints(PresetKind kind) {
  return kind == PresetKind::kComfortable ? kDesktopBodyPoints : kHandheldBodyPoints;
}

PageGeometry PresetGeometry(PresetKind kind) {
  // The default geometry is the handheld's, so changing PageGeometry's initialisers changes this
  // preset as well.
  if (kind == PresetKind::kHandheld) return {};
  PageGeometry g;
  g.marginX = 28;
  g.marginY = 12;
  g.maxLineChars = 75;
  g.spacing = 130;
  g.paragraphSpace = 50;
  return g;
}

}  // namespace quorvel::render
