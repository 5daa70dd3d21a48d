// qtitle annotations --device DIR [--title NAME --chapter K] --json: the
// device's annotations in key order, or those of one title and chapter as
// the chapter loader finds them. Damaged records are left out of the list
// and named on standard error, and the command then fails.
#include <charconv>
#include <cstdint>
#include <optional>
#include <sstream>

#include "notes/annotation_rec.h"
#include "notes/device_notes.h"
#include "platform/code_page.h"
#include "tools/qtitle/commands.h"
#include "platform/json_writer.h"

namespace quorvel::qtitle {
namespace {

const char kUsage[] = "usage: qtitle annotations --device DIR [--title NAME --chapter K] --json";

void WriteRecord(platform::JsonWriter& json, const CAnnotationRec& rec) {
  json.BeginObject()
      .Field("id", rec.oid)
      .Field("title", platform::Utf16ToUtf8(rec.titleName))
      .Field("chapter", rec.chapter)
      .Field("position", rec.position)
      .Field("text", platform::Utf16ToUtf8(rec.text))
      .EndObject();
}

}  // namespace

// Arguments are checked first, then one record object is walked through the database and the list
// is gathered in memory. Bad usage returns 2; a walk cut short or a damaged record returns 1.
int CmdAnnotations(const Args& args, std::ostream& out, std::ostream& err) {
  std::string device;
  std::optional<std::string> title;
  std::optional<std::string> chapterText;
  bool json = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Points at the variable that receives the next argument; --json takes none and skips that
    // step.
    std::string* value = nullptr;
    if (a == "--json") {
      json = true;
      continue;
    }
    if (a == "--device") {
      value = &device;
    } else if (a == "--title") {
      // Emplacing marks the option as given even when its value is an empty string, which the
      // pairing check below relies on. A repeated option starts afresh, so the last value counts.
      value = &title.emplace();
    } else if (a == "--chapter") {
      value = &chapterText.emplace();
    } else {
      err << "qtitle annotations: unexpected argument " << a << " (" << kUsage << ")\n";
      return 2;
    }
    if (i + 1 == args.size()) {
      err << "qtitle annotations: " << a << " needs a value (" << kUsage << ")\n";
      return 2;
    }
    *value = args[++i];
  }
  if (device.empty() || !json) {
    err << "qtitle annotations: expected --device DIR and --json (" << kUsage << ")\n";
    return 2;
  }
  if (title.has_value() != chapterText.has_value()) {
    err << "qtitle annotations: --title and --chapter go together (" << kUsage << ")\n";
    return 2;
  }
  uint16_t chapter = 0;
  if (chapterText) {
    const char* end = chapterText->data() + chapterText->size();
    // Parsing straight into a uint16_t makes from_chars itself refuse 65536 as out of range and
    // "-1" as no number.
    const auto [at, ec] = std::from_chars(chapterText->data(), end, chapter);
    if (ec != std::errc() || at != end || chapterText->empty()) {
      err << "qtitle annotations: --chapter must be a number from 0 to 65535, not '" << *chapterText << "'\n";
      return 2;
    }
  }

  DeviceNotes notes(device, NotesProgram::kReader);
  NotesContext& ctx = notes.Context();
  if (std::string why; !notes.OpenAnnotations(why)) {
    err << "qtitle annotations: " << why << "\n";
    return 1;
  }
  // The list is built here rather than on out, so a walk that fails halfway prints no partial
  // JSON.
  std::ostringstream list;
  platform::JsonWriter writer(list);
  writer.BeginArray();
  CAnnotationRec rec(ctx);
  std::string damaged;  // their identifiers, comma-separated
  // Works on the record the walk currently stands on. Damaged ones with identifiers 7 and 12 leave
  // damaged as "7, 12" and add nothing to the array.
  const auto take = [&] {
    if (!rec.IsDamaged()) {
      WriteRecord(writer, rec);
      return;
    }
    damaged += (damaged.empty() ? "" : ", ") + std::to_string(rec.oid);
  };
  if (title) {
    const std::u16string name = platform::Utf8ToUtf16(*title);
    // rec is both cursor and result: each step refills it, so take() must run before the next one.
    for (bool ok = rec.FindFirstInChapter(name, chapter); ok; ok = rec.FindNextInChapter(name, chapter)) take();
  } else {
    for (bool ok = rec.SeekFirst(); ok; ok = rec.SeekNext()) take();
  }
  writer.EndArray();
  // A walk ends when a seek reaches nothing; any other failure cut it short.
  const uint32_t last = notes.LastError();
  // Both loops stop on false whether the records ran out or a read failed; the last error tells
  // the two apart, and must be read before CloseDb.
  const bool complete = last == 0 || last == platform::kErrorFileNotFound || last == platform::kErrorNoMoreItems;
  const std::string why = complete ? "" : notes.LastErrorText();
  CAnnotationRec::CloseDb(ctx);
  if (!complete) {
    err << "qtitle annotations: cannot read the annotations in " << notes.SystemDbPath() << ": " << why << "\n";
    return 1;
  }
  out << list.str();
  // The intact records are already on out at this point, so a caller can get a usable list
  // together with exit code 1.
  if (!damaged.empty()) {
    err << "qtitle annotations: damaged records in " << notes.SystemDbPath() << " (identifiers " << damaged
        << "), the others are listed\n";
    return 1;
  }
  return 0;
}

}  // namespace quorvel::qtitle
