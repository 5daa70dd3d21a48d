// qtitle layout FILE K --width W --json [--metrics fixed]: the line table
// of chapter K laid out for width W, measured with the real style fonts or
// with the fixed metrics (6 pixels a character, lines 14 high).
#include <memory>

#include "platform/fixed_metrics_dc.h"
#include "tools/qtitle/chapter_loader.h"
#include "tools/qtitle/commands.h"
#include "platform/json_writer.h"
#include "tools/qtitle/real_graphics.h"
#include "view/render/layout.h"
#include "view/render/typography.h"

namespace quorvel::qtitle {
using namespace quorvel::render;
namespace {

// Lays out one chapter for a given width and prints the resulting lines, paragraphs and anchors as
// JSON. CmdLayout checks the arguments, loads the chapter, picks a graphics source and takes a
// screen device context from it to measure on. LayoutChapter then fills the layout inside the
// loaded chapter, and WriteLayout only reads it, so the two must run in that order. Bad arguments
// give status 2; a chapter, font or screen that cannot be had gives 1.
constexpr const char* kUsage = "usage: qtitle layout FILE K --width W --json [--metrics fixed]";

void WriteLayout(platform::JsonWriter& json, int lineHeight, const LaidOutChapter& chapter) {
  json.BeginObject().Field("lineHeight", lineHeight).Key("lines").BeginArray();
  for (const CLineRec& line : chapter.layout.lines) {
    json.BeginObject()
        .Field("start", line.start)
        .Field("count", line.count)
        .Field("width", line.width)
        .Field("flags", line.flags)
        .Field("indent", line.indent)
        .Field("colour", line.colour)
        .EndObject();
  }
  json.EndArray().Key("paragraphs").BeginArray();
  // Each paragraph is written as one bare number, the index of its first line in the lines array
  // above, so the order of that array must not change.
  for (uint16_t first : chapter.layout.paragraphFirstLines) json.Int(first);
  json.EndArray().Key("anchors").BeginArray();
  for (const CAnchorRec& anchor : chapter.layout.anchors) {
    json.BeginObject().Field("kind", anchor.kind).Field("number", anchor.number).EndObject();
  }
  json.EndArray().EndObject();
}

}  // namespace

int CmdLayout(const Args& args, std::ostream& out, std::ostream& err) {
  ParsedArgs parsed;
  if (!ParseArgs(args, {"--width", "--metrics"}, {"--json"}, "layout", kUsage, parsed, err)) return 2;
  int width = 0;
  if (parsed.positional.size() != 2 || !parsed.Has("--width")) {
    err << "qtitle layout: " << kUsage << "\n";
    return 2;
  }
  // This covers only text that is no whole number; a missing --width has already ended in the
  // usage message.
  if (!ParseInt(parsed.options["--width"], width)) {
    err << "qtitle layout: W must be a whole number of pixels, not '" << parsed.options["--width"] << "'\n";
    return 2;
  }
  const bool fixed = parsed.Has("--metrics");
  if (fixed && parsed.options["--metrics"] != "fixed") {
    err << "qtitle layout: the only metrics are 'fixed' (" << kUsage << ")\n";
    return 2;
  }
  const auto loaded = LoadChapter("layout", parsed.positional[0], parsed.positional[1], err);
  if (!loaded) return 1;

  std::unique_ptr<platform::IGraphics> graphics;
  // The fixed metrics need no fonts, so they also work in a build where MakeRealGraphics returns
  // null. Only that second branch can leave graphics empty.
  if (fixed) {
    graphics = std::make_unique<platform::FixedMetricsGraphics>();
  } else {
    graphics = MakeRealGraphics();
  }
  if (!graphics) {
    err << "qtitle layout: this build has no real fonts (built without Qt); use --metrics fixed\n";
    return 1;
  }
  // graphics is declared before dc and typography, so it is destroyed after both of them.
  const std::unique_ptr<platform::IDeviceContext> dc = graphics->GetScreenDC();
  if (!dc) {
    err << "qtitle layout: no screen to measure on\n";
    return 1;
  }
  Typography typography(*graphics);
  LayoutChapter(*loaded->content, *dc, width);
  platform::JsonWriter json(out);
  // The line height is passed on its own because it is not part of the chapter's layout.
  WriteLayout(json, GetLineHeight(typography, *dc), *loaded->content);
  return 0;
}

}  // namespace quorvel::qtitle
