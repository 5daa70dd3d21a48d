/*
 * Reads and writes the reader's preferences as separate numbers plus one text, and turns them into
 * the look that is drawn. Reading takes the preset first, because its geometry and face stand in
 * for values the store lacks. Geometry is clamped in reading, writing and drawing alike, so
 * settings built elsewhere are limited as well.
 */
#include "view/reader/reading_settings.h"

#include "library/settings_store.h"

namespace quorvel::reader {
namespace {

// Values above 100000 are refused and give the fallback; since the comparison is unsigned, a
// stored 0xFFFFFFFF is refused instead of turning into -1.
int ReadInt(platform::IRegistry& registry, const char16_t* name, int fallback) {
  const uint32_t stored = ReadSettingNumber(registry, kPreferencesSection, name, static_cast<uint32_t>(fallback));
  return stored > 100000 ? fallback : static_cast<int>(stored);
}

}  // namespace

ReadingSettings ReadReadingSettings(platform::IRegistry& registry) {
  const ReadingSettings fallback;
  ReadingSettings s;
  const int theme = ReadInt(registry, kThemeValue, static_cast<int>(fallback.theme));
  // An upper bound is enough, as ReadInt gives either a stored value of 0 or more or the default's
  // own number.
  s.theme = theme <= static_cast<int>(ThemeKind::kDesktop) ? static_cast<ThemeKind>(theme) : fallback.theme;
  const int preset = ReadInt(registry, kPresetValue, static_cast<int>(fallback.preset));
  s.preset = preset <= static_cast<int>(PresetKind::kComfortable) ? static_cast<PresetKind>(preset) : fallback.preset;
  const PageGeometry base = PresetGeometry(s.preset);
  s.geometry.marginX = ReadInt(registry, kMarginXValue, base.marginX);
  s.geometry.marginY = ReadInt(registry, kMarginYValue, base.marginY);
  s.geometry.maxLineChars = ReadInt(registry, kMaxLineCharsValue, base.maxLineChars);
  s.geometry.spacing = ReadInt(registry, kLineSpacingValue, base.spacing);
  s.geometry.paragraphSpace = ReadInt(registry, kParagraphSpaceValue, base.paragraphSpace);
  // ReadInt lets through values up to 100000, so the field ranges are enforced here.
  s.geometry = s.geometry.Clamped();
  s.face = ReadSettingText(registry, kPreferencesSection, kBodyFaceValue);
  if (s.face.empty()) s.face = PresetFace(s.preset);
  return s;
}

void WriteReadingSettings(platform::IRegistry& registry, const ReadingSettings& settings) {
  const PageGeometry g = settings.geometry.Clamped();
  const auto put = [&](const char16_t* name, int value) {
    WriteSettingNumber(registry, kPreferencesSection, name, static_cast<uint32_t>(value));
  };
  // The enumerators go out as plain numbers, so reordering them would change what settings already
  // stored mean.
  put(kThemeValue, static_cast<int>(settings.theme));
  put(kPresetValue, static_cast<int>(settings.preset));
  put(kMarginXValue, g.marginX);
  put(kMarginYValue, g.marginY);
  put(kMaxLineCharsValue, g.maxLineChars);
  put(kLineSpacingValue, g.spacing);
  put(kParagraphSpaceValue, g.paragraphSpace);
  WriteSettingText(registry, kPreferencesSection, kBodyFaceValue,
                   settings.face.empty() ? std::u16string(PresetFace(settings.preset)) : settings.face);
}

ReadingLook LookOf(const ReadingSettings& settings, const Theme& desktop) {
  ReadingLook look;
  look.theme = settings.theme == ThemeKind::kDesktop ? desktop : ThemeOf(settings.theme);
  look.geometry = settings.geometry.Clamped();
  look.face = settings.face.empty() ? std::u16string(PresetFace(settings.preset)) : settings.face;
  look.bodyPoints = PresetBodyPoints(settings.preset);
  return look;
}

}  // namespace quorvel::reader
