// The reader's reading settings: theme, preset, page geometry and body
// typeface, kept in the settings store's Preferences section beside the
// text size and applied to every title.
//
// A new user (nothing stored) reads with the Comfortable preset in the light
// theme, the body at a desktop size. The geometry stored is the one in force: a preset fills it, and
// changing a field by hand keeps the preset's name as the starting point.
#pragma once

#include "platform/registry.h"
#include "view/reader/engine.h"
#include "view/render/reading_look.h"

namespace quorvel::reader {

inline constexpr char16_t kThemeValue[] = u"Theme";
inline constexpr char16_t kPresetValue[] = u"Preset";
inline constexpr char16_t kMarginXValue[] = u"MarginX";
inline constexpr char16_t kMarginYValue[] = u"MarginY";
inline constexpr char16_t kMaxLineCharsValue[] = u"MaxLineChars";
inline constexpr char16_t kLineSpacingValue[] = u"LineSpacing";
inline constexpr char16_t kParagraphSpaceValue[] = u"ParagraphSpace";
inline constexpr char16_t kBodyFaceValue[] = u"BodyFace";

struct ReadingSettings {
  ThemeKind theme = ThemeKind::kLight;
  PresetKind preset = PresetKind::kComfortable;
  PageGeometry geometry = PresetGeometry(PresetKind::kComfortable);
  // The family of chapter text, any installed one (a face that is not
  // installed reads in the stock font).
  std::u16string face = std::u16string(PresetFace(PresetKind::kComfortable));

  bool operator==(const ReadingSettings&) const = default;
  // The preset with its own geometry and face.
  static ReadingSettings OfPreset(PresetKind preset, ThemeKind theme = ThemeKind::kLight) {
    return {theme, preset, PresetGeometry(preset), std::u16string(PresetFace(preset))};
  }
};

// The stored settings; a missing or out-of-range value reads as the new
// user's default for it (a geometry field is limited to its range, a
// missing or empty face is the stored preset's).
ReadingSettings ReadReadingSettings(platform::IRegistry& registry);
// Stores every field; a registry that cannot be written keeps the old ones.
void WriteReadingSettings(platform::IRegistry& registry, const ReadingSettings& settings);

// The look the settings draw with; the desktop theme takes `desktop` (the
// windowing layer's reading of the desktop's colours), the others their
// fixed colours. The body size is the preset's (PresetBodyPoints).
ReadingLook LookOf(const ReadingSettings& settings, const Theme& desktop = ThemeOf(ThemeKind::kLight));

}  // namespace quorvel::reader
