// The reading settings: kept in Preferences (bad values read as the
// default), applied to the view at once, the reading place kept through
// every change of look and every size change under each spacing.
#include "view/reader/reading_settings.h"

#include <gtest/gtest.h>

#include "library/settings_store.h"
#include "tests/reader/frame_test_fixture.h"
#include "view/render/layout.h"

namespace quorvel {
using namespace quorvel::reader;
namespace {

using testing::FrameTest;

TEST(ReadingSettingsStore, RoundTripsAndReadsBadValuesAsTheDefault) {
  platform::MemoryRegistry registry;
  EXPECT_EQ(ReadReadingSettings(registry), ReadingSettings::OfPreset(PresetKind::kComfortable));
  ReadingSettings s{ThemeKind::kDark, PresetKind::kHandheld, {12, 6, 60, 170, 25}, u"DejaVu Sans"};
  WriteReadingSettings(registry, s);
  EXPECT_EQ(ReadReadingSettings(registry), s);
  EXPECT_EQ(LookOf(s).face, u"DejaVu Sans");

  WriteSettingNumber(registry, kPreferencesSection, kThemeValue, 9);
  WriteSettingNumber(registry, kPreferencesSection, kLineSpacingValue, 999);
  WriteSettingNumber(registry, kPreferencesSection, kParagraphSpaceValue, 0xFFFFFFFF);
  const ReadingSettings read = ReadReadingSettings(registry);
  EXPECT_EQ(read.theme, ThemeKind::kLight);
  EXPECT_EQ(read.geometry.spacing, 200);        // limited to its range
  EXPECT_EQ(read.geometry.paragraphSpace, 0);   // the preset's own (Handheld)
  EXPECT_EQ(read.geometry.marginX, 12);

  // No face stored (a device of an earlier version), or an empty one: the
  // stored preset's own face.
  WriteSettingText(registry, kPreferencesSection, kBodyFaceValue, u"");
  EXPECT_EQ(ReadReadingSettings(registry).face, kHandheldFace);
  platform::MemoryRegistry fresh;
  WriteSettingNumber(fresh, kPreferencesSection, kPresetValue, static_cast<uint32_t>(PresetKind::kComfortable));
  EXPECT_EQ(ReadReadingSettings(fresh).face, kSerifFace);
}

class ReadingLookFrameTest : public FrameTest {
 protected:
  ReadingLookFrameTest() {
    maker::TitleDescription d;
    d.name = "Long";
    d.contents = {maker::ContentsNode::Chapter(0, "C0")};
    maker::ContentBuilder text(4);
    for (int i = 0; i < 60; ++i) text.Paragraph().Text("paragraph " + std::to_string(i) + " of some words here");
    d.chapters.push_back(text.Finish());
    AddTitle(d, "Long.pdb");
  }
  long TopOffset() const { return frame.View().GetTopOffset(); }
};

TEST_F(ReadingLookFrameTest, ChangesOfLookAndSizeKeepTheTopLineAtEverySpacing) {
  OpenByName(u"Long");
  ASSERT_TRUE(frame.View().HasChapter());
  const int spacings[] = {100, 130, 170, 200};
  for (int spacing : spacings) {
    SCOPED_TRACE(spacing);
    ReadingSettings s = ReadingSettings::OfPreset(PresetKind::kComfortable);
    s.geometry.spacing = spacing;
    frame.View().OnSize(240, 320);
    frame.View().SetTopLine(20);
    const long kept = TopOffset();
    frame.ApplyReadingSettings(s);
    EXPECT_EQ(ReadReadingSettings(registry), s);
    EXPECT_EQ(typography.Look().geometry, s.geometry);
    const auto& lines = frame.View().Chapter()->layout.lines;
    const auto holds = [&](long offset) {
      const auto& line = lines[static_cast<size_t>(frame.View().TopLine())];
      return line.start <= offset && offset < line.start + line.count;
    };
    EXPECT_TRUE(holds(kept));
    // Narrower, then wider again: the same byte stays in the top line.
    frame.View().OnSize(180, 300);
    EXPECT_TRUE(holds(kept));
    frame.View().OnSize(240, 320);
    EXPECT_TRUE(holds(kept));
    // The page holds fewer lines the wider the spacing.
    EXPECT_LE(frame.View().LinesPerPage(), (320 - 20 - 2 * s.geometry.marginY) * 100 / (14 * spacing));
  }
}

// Each change of the reading settings lays the chapter out at most once:
// a preset or a face once, a theme or a spacing not at all (the column's
// width stays).
TEST_F(ReadingLookFrameTest, AChangeReflowsTheChapterOnceOrNotAtAll) {
  OpenByName(u"Long");
  ASSERT_TRUE(frame.View().HasChapter());
  frame.View().OnSize(480, 320);
  struct Step {
    const char* what;
    ReadingSettings settings;
    uint32_t layouts;  // the layouts it causes
  };
  ReadingSettings dark = ReadingSettings::OfPreset(PresetKind::kHandheld, ThemeKind::kDark);
  ReadingSettings comfortable = ReadingSettings::OfPreset(PresetKind::kComfortable, ThemeKind::kDark);
  ReadingSettings spaced = comfortable;
  spaced.geometry.spacing = 180;
  ReadingSettings sans = spaced;
  sans.face = kSansFace;
  const Step steps[] = {
      {"the theme", dark, 0},
      {"the preset", comfortable, 1},
      {"the line spacing", spaced, 0},
      {"the face", sans, 1},
      {"the same again", sans, 0},
      {"back to the handheld", ReadingSettings::OfPreset(PresetKind::kHandheld), 1},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    const uint32_t before = frame.View().Chapter()->layout.layouts;
    frame.ApplyReadingSettings(step.settings);
    EXPECT_EQ(frame.View().Chapter()->layout.layouts - before, step.layouts);
    EXPECT_EQ(frame.View().Chapter()->layout.styleFonts.face, step.settings.face);
    EXPECT_EQ(typography.Look().face, step.settings.face);
  }
}

}  // namespace
}  // namespace quorvel
