// qtitle render FILE K -o PAGE.png [--width 240] [--height 320] [--top LINE]
// [--preset handheld|comfortable] [--theme light|sepia|dark]: the page of
// chapter K as the reader view shows it under those reading settings
// (default the handheld preset in the light theme), header line included,
// painted with the real fonts into a PNG picture.
#include <algorithm>
#include <cctype>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>

#include "tools/qtitle/chapter_loader.h"
#include "tools/qtitle/commands.h"
#include "tools/qtitle/host_files.h"
#include "tools/qtitle/real_graphics.h"
#include "view/render/header_text.h"
#include "view/render/layout.h"
#include "view/render/page_paint.h"
#include "view/render/typography.h"

namespace quorvel::qtitle {
using namespace quorvel::render;
namespace {

constexpr const char* kUsage =
    "usage: qtitle render FILE K -o PAGE.png [--width 240] [--height 320] [--top LINE] "
    "[--preset handheld|comfortable] [--theme light|sepia|dark]";

// The option's value among the named choices (matched without regard to
// case), or its fallback when it is not given; none, with the message
// written, when it names no choice.
template <typename Kind>
std::optional<Kind> ChoiceOption(ParsedArgs& parsed, const std::string& name,
                                 std::initializer_list<std::pair<std::string_view, Kind>> choices, Kind fallback,
                                 std::ostream& err) {
  if (!parsed.Has(name)) return fallback;
  std::string value = parsed.options[name];
  std::transform(value.begin(), value.end(), value.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  std::string names;
  for (const auto& [choice, kind] : choices) {
    if (value == choice) return kind;
    names += (names.empty() ? "" : ", ") + std::string(choice);
  }
  err << "qtitle render: " << name << " must be one of " << names << ", not '" << parsed.options[name] << "'\n";
  return std::nullopt;
}

// The value of a numeric option, or its default; false when it is not a number.
bool NumberOption(ParsedArgs& parsed, const std::string& name, int fallback, int& value, std::ostream& err) {
  value = fallback;
  if (!parsed.Has(name)) return true;
  if (ParseInt(parsed.options[name], value)) return true;
  err << "qtitle render: " << name << " must be a whole number, not '" << parsed.options[name] << "'\n";
  return false;
}

}  // namespace

int CmdRender(const Args& args, std::ostream&, std::ostream& err) {
  ParsedArgs parsed;
  if (!ParseArgs(args, {"-o", "--width", "--height", "--top", "--preset", "--theme"}, {}, "render", kUsage, parsed,
                 err)) {
    return 2;
  }
  if (parsed.positional.size() != 2 || !parsed.Has("-o")) {
    err << "qtitle render: " << kUsage << "\n";
    return 2;
  }
  if (!OutputIsNoInput(parsed.options["-o"], {parsed.positional[0]}, "render", err)) return 2;
  int width = 0, height = 0, top = 0;
  if (!NumberOption(parsed, "--width", 240, width, err) || !NumberOption(parsed, "--height", 320, height, err) ||
      !NumberOption(parsed, "--top", 0, top, err)) {
    return 2;
  }
  const auto preset = ChoiceOption<PresetKind>(
      parsed, "--preset", {{"handheld", PresetKind::kHandheld}, {"comfortable", PresetKind::kComfortable}},
      PresetKind::kHandheld, err);
  if (!preset) return 2;
  const auto theme = ChoiceOption<ThemeKind>(
      parsed, "--theme", {{"light", ThemeKind::kLight}, {"sepia", ThemeKind::kSepia}, {"dark", ThemeKind::kDark}},
      ThemeKind::kLight, err);
  if (!theme) return 2;
  const auto loaded = LoadChapter("render", parsed.positional[0], parsed.positional[1], err);
  if (!loaded) return 1;
  const std::unique_ptr<platform::IGraphics> graphics = MakeRealGraphics();
  if (!graphics) {
    err << "qtitle render: this build has no real fonts (built without Qt)\n";
    return 1;
  }
  Typography typography(*graphics);
  typography.SetLook(
      {ThemeOf(*theme), PresetGeometry(*preset), std::u16string(PresetFace(*preset)), PresetBodyPoints(*preset)});
  LaidOutChapter& chapter = *loaded->content;
  chapter.layout.styleFonts.face = typography.Look().face;
  chapter.layout.styleFonts.pointSize = typography.BodyPoints();
  const platform::Rect client{0, 0, width, height};
  std::string error;
  const bool saved = PaintToPng(parsed.options["-o"], width, height,
                                [&](platform::IDeviceContext& dc) {
                                  const int lineHeight = GetLineHeight(typography, dc);
                                  LayoutChapter(chapter, dc,
                                                TextRectOf(client, typography.Look().geometry, lineHeight).Width());
                                  const int line = std::clamp(top, 0, std::max(0, GetLineCount(chapter) - 1));
                                  const bool quickLinks =
                                      HasQuickLinks(chapter, loaded->title->Features(), 1);
                                  PaintReaderPage(typography, chapter, dc, client,
                                                  HeaderText(dc, loaded->chapterName), quickLinks, line);
                                },
                                error);
  if (!saved) {
    err << "qtitle render: " << error << "\n";
    return 1;
  }
  return 0;
}

}  // namespace quorvel::qtitle
