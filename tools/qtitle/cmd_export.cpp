// qtitle export FILE [FILE...] --format epub|html|text -o OUT [--device DIR]
// [--library DIR] [--language TAG] [--author NAME] [--title NAME]: the
// titles as one book that other readers open, read with the reader's own
// decoding; with --device the device's annotations and bookmarks stand
// beside their places. The book says it is in TAG (a BCP 47 tag, "en"
// when not given), by NAME, called NAME (the first title's name when not
// given).
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <optional>

#include "export/book_reader.h"
#include "export/book_writers.h"
#include "export/device_export_notes.h"
#include "export/epub_writer.h"
#include "export/export_error.h"
#include "notes/device_notes.h"
#include "platform/host_file_system.h"
#include "tools/qtitle/chapter_loader.h"
#include "tools/qtitle/commands.h"
#include "tools/qtitle/host_files.h"

namespace quorvel::qtitle {
namespace {

constexpr const char* kUsage =
    "usage: qtitle export FILE [FILE...] --format epub|html|text -o OUT [--device DIR] [--library DIR]\n"
    "       [--language TAG] [--author NAME] [--title NAME]";

// The time the publication says it was made: SOURCE_DATE_EPOCH when set
// (for output that does not change from run to run), else now.
std::time_t ExportTime() {
  if (const char* fixed = std::getenv("SOURCE_DATE_EPOCH")) {
    int64_t t = 0;
    const char* end = fixed + std::strlen(fixed);
    const auto [at, ec] = std::from_chars(fixed, end, t);
    if (ec == std::errc() && at == end && at != fixed && t >= 0) return static_cast<std::time_t>(t);
  }
  return std::time(nullptr);
}

// A name from the command line as the book can hold it: control
// characters (which XML cannot) become spaces.
std::string CommandLineText(std::string name) {
  for (char& c : name) {
    if (static_cast<unsigned char>(c) < 0x20) c = ' ';
  }
  return name;
}

size_t ChapterCount(const exporter::Book& book) {
  size_t n = 0;
  for (const exporter::BookTitle& t : book.titles) n += t.chapters.size();
  return n;
}

}  // namespace

int CmdExport(const Args& args, std::ostream& out, std::ostream& err) {
  ParsedArgs parsed;
  if (!ParseArgs(args, {"--format", "-o", "--device", "--library", "--language", "--author", "--title"}, {}, "export", kUsage, parsed, err)) return 2;
  const std::string format = parsed.Has("--format") ? parsed.options["--format"] : "";
  if (parsed.positional.empty() || !parsed.Has("-o") || (format != "epub" && format != "html" && format != "text")) {
    err << "qtitle export: " << kUsage << "\n";
    return 2;
  }
  const std::string& output = parsed.options["-o"];
  const std::string language = parsed.Has("--language") ? parsed.options["--language"] : "en";
  if (!exporter::IsLanguageTag(language)) {
    err << "qtitle export: --language " << language << " is no BCP 47 language tag (such as en, de-CH, zh-Hant)\n";
    return 2;
  }
  if (!OutputIsNoInput(output, parsed.positional, "export", err)) return 2;
  platform::HostFileSystem fs;

  std::optional<DeviceNotes> device;
  std::optional<exporter::DeviceExportNotes> notes;
  exporter::BookSources sources;
  if (parsed.Has("--library")) sources.libraryFolder = parsed.options["--library"];
  if (parsed.Has("--device")) {
    const std::string& dir = parsed.options["--device"];
    if (!fs.Exists(dir)) {
      err << "qtitle export: there is no device folder " << dir << "\n";
      return 1;
    }
    device.emplace(dir, NotesProgram::kReader);
    notes.emplace(device->Context());
    sources.notes = &*notes;
  }
  try {
    exporter::Book book = exporter::OpenBook(fs, parsed.positional, sources);
    book.language = language;
    if (parsed.Has("--author")) book.author = CommandLineText(parsed.options["--author"]);
    if (parsed.Has("--title")) book.title = CommandLineText(parsed.options["--title"]);
    if (format == "epub") {
      exporter::WriteEpub(fs, book, output, {ExportTime()});
    } else if (format == "text") {
      exporter::WriteBookText(fs, book, output);
    } else {
      exporter::WriteBookHtml(fs, book, output);
    }
    out << "wrote " << output << ": " << book.titles.size() << (book.titles.size() == 1 ? " title, " : " titles, ")
        << ChapterCount(book) << " chapters\n";
  } catch (const exporter::ExportError& e) {
    err << "qtitle export: " << e.what() << "\n";
    return 1;
  }
  return 0;
}

}  // namespace quorvel::qtitle
