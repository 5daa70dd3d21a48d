// qtitle annotate --device DIR TITLE CHAPTER POSITION TEXT: adds an
// annotation to the device's Annotations database and prints its id.
#include <charconv>
#include <cstdint>
#include <limits>

#include "notes/annotation_key.h"
#include "notes/annotation_rec.h"
#include "notes/device_notes.h"
#include "platform/code_page.h"
#include "tools/qtitle/commands.h"

namespace quorvel::qtitle {
namespace {

const char kUsage[] = "usage: qtitle annotate --device DIR TITLE CHAPTER POSITION TEXT";

template <typename T>
bool ParseWhole(const std::string& s, T& value) {
  // Parsing into 64 bits lets the range check below see values too large for T: 65536 or -1 for a
  // uint16_t parses here, then is refused instead of wrapping. On refusal, value keeps what it
  // had.
  int64_t v = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || end != s.data() + s.size() || s.empty()) return false;
  if (v < std::numeric_limits<T>::min() || v > std::numeric_limits<T>::max()) return false;
  value = static_cast<T>(v);
  return true;
}

}  // namespace

int CmdAnnotate(const Args& args, std::ostream& out, std::ostream& err) {
  std::string device;
  std::vector<std::string> positional;
  // Set by the first "--". Everything after it is positional, so an annotation text such as
  // "--device" can be given, and a second "--" is itself positional.
  bool optionsDone = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (!optionsDone && a == "--") {
      optionsDone = true;
    } else if (!optionsDone && a == "--device") {
      if (i + 1 == args.size()) {
        err << "qtitle annotate: --device needs a folder (" << kUsage << ")\n";
        return 2;
      }
      // Two hyphens are needed to count as an unknown option. A text like "-5" falls through to
      // the positionals and is judged by the number checks below.
      device = args[++i];
    } else if (!optionsDone && a.size() > 2 && a.compare(0, 2, "--") == 0) {
      err << "qtitle annotate: unknown option " << a << " (" << kUsage << ")\n";
      return 2;
    } else {
      positional.push_back(a);
    }
  }
  // An empty value for --device is refused like a missing one.
  if (device.empty() || positional.size() != 4) {
    err << "qtitle annotate: expected --device DIR and four arguments (" << kUsage << ")\n";
    return 2;
  }
  uint16_t chapter = 0;
  int32_t position = 0;
  // Both numbers are checked before the device's database is opened, so bad usage returns 2 with
  // nothing opened, and failures from there on return 1.
  if (!ParseWhole(positional[1], chapter)) {
    err << "qtitle annotate: CHAPTER must be a number from 0 to 65535, not '" << positional[1] << "'\n";
    return 2;
  }
  if (!ParseWhole(positional[2], position) || !IsStorableAnnotationPosition(position)) {
    err << "qtitle annotate: POSITION must be a number from " << kMinAnnotationPosition << " to "
        << kMaxAnnotationPosition << " (what an annotation's key holds), not '" << positional[2] << "'\n";
    return 2;
  }

  DeviceNotes notes(device, NotesProgram::kReader);
  NotesContext& ctx = notes.Context();
  if (std::string why; !notes.OpenAnnotations(why)) {
    err << "qtitle annotate: " << why << "\n";
    return 1;
  }
  CAnnotationRec rec(ctx);
  rec.titleName = platform::Utf8ToUtf16(positional[0]);
  rec.chapter = chapter;
  rec.position = position;
  rec.text = platform::Utf8ToUtf16(positional[3]);
  const bool written = rec.Write();
  // The text is taken before CloseDb, so that it describes the write and not the closing.
  const std::string why = written ? "" : notes.LastErrorText();
  CAnnotationRec::CloseDb(ctx);
  if (!written) {
    err << "qtitle annotate: cannot write the annotation to " << notes.SystemDbPath() << ": " << why << "\n";
    return 1;
  }
  out << rec.oid << "\n";
  return 0;
}

}  // namespace quorvel::qtitle
