// qtitle index-library and qtitle search: the device's search index
// (search/search_index.h) brought up to date, and a query run on it. The
// index holds what the reader's holds: the titles of the title folders and
// the books the reader imported into its cache of imported titles.
#include <charconv>
#include <cstddef>
#include <memory>
#include <optional>

#include "import/imported_title_cache.h"
#include "notes/annotation_db_source.h"
#include "notes/device_notes.h"
#include "platform/device_file_system.h"
#include "platform/device_folder.h"
#include "platform/json_writer.h"
#include "platform/registry_sqlite.h"
#include "platform/system_db.h"
#include "search/library_file_system.h"
#include "search/search_index.h"
#include "search/search_query.h"
#include "tools/qtitle/chapter_loader.h"
#include "tools/qtitle/commands.h"

namespace quorvel::qtitle {
namespace {

constexpr const char* kIndexUsage = "usage: qtitle index-library [--device DIR] [--json]";
constexpr const char* kSearchUsage =
    "usage: qtitle search [--device DIR] QUERY [--title ID] [--notes] [--limit N] --json";

// The device's title folders as the reader scans them: the settings' list,
// "\My Documents" always among them.
std::vector<std::string> TitleFolders(const platform::DeviceFolder& device) {
  std::unique_ptr<platform::SystemDb> db =
      device.IsReadOnly() ? std::make_unique<platform::SystemDb>(device.SystemDbPath(), platform::SystemDb::InMemoryCopy{})
                        : std::make_unique<platform::SystemDb>(device.SystemDbPath());
  platform::SqliteRegistry registry(*db);
  return SearchFolders(registry);
}

// The device's index opened and brought up to date. Rebuild messages and
// titles that failed go to err as "qtitle COMMAND: ..." lines; progress
// too when progress is set. notesRead tells whether the notes were read.
struct UpToDate {
  std::unique_ptr<platform::DeviceFolder> device;
  std::unique_ptr<SearchIndex> index;
  IndexSummary summary;
  bool notesRead = true;
};

UpToDate BringUpToDate(const std::string& deviceArgument, const std::string& command, bool progress,
                       std::ostream& err) {
  UpToDate u;
  u.device = std::make_unique<platform::DeviceFolder>(
      platform::DeviceFolder::Open(platform::ChooseDeviceFolder(deviceArgument)));
  std::vector<std::string> messages;
  u.index = std::make_unique<SearchIndex>(u.device->Root(), u.device->IsReadOnly(), &messages);
  for (const std::string& m : messages) err << "qtitle " << command << ": " << m << "\n";
  platform::DeviceFileSystem device(*u.device);
  LibraryFileSystem fs(device, importer::ImportCacheFolder());
  const std::vector<LibraryFile> files = fs.List(TitleFolders(*u.device));
  const int step = std::max<int>(1, static_cast<int>(files.size()) / 20);
  u.summary = u.index->Update(fs, files, [&](int done, int total) {
    if (progress && (done % step == 0 || done == total)) {
      err << "qtitle " << command << ": indexing " << done << " of " << total << " titles\n";
    }
  });
  for (const std::string& f : u.summary.failures) err << "qtitle " << command << ": skipped " << f << "\n";
  DeviceNotes notes(u.device->Root(), NotesProgram::kReader);
  u.notesRead = u.index->UpdateNotes(notes.Context());
  if (!u.notesRead) {
    err << "qtitle " << command << ": the notes in " << notes.SystemDbPath()
        << " cannot be read: " << notes.LastErrorText() << "\n";
  }
  return u;
}

// search's arguments: ParseArgs' rules, but the query may begin with "-"
// (a word such as "-fish" is the query where the query may stand, i.e.
// when none is given yet and it is not a known option or "--..."), and
// everything after "--" is the query.
bool ParseSearchArgs(const Args& args, ParsedArgs& parsed, std::ostream& err) {
  Args options, queries;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--") {
      queries.insert(queries.end(), args.begin() + static_cast<std::ptrdiff_t>(i) + 1, args.end());
      break;
    }
    if (a == "--device" || a == "--title" || a == "--limit") {
      options.push_back(a);
      if (i + 1 < args.size()) options.push_back(args[++i]);
    } else if (a.size() > 1 && a[0] == '-' && a[1] != '-' && queries.empty()) {
      queries.push_back(a);
    } else if (a.size() > 1 && a[0] == '-') {
      options.push_back(a);
    } else {
      queries.push_back(a);
    }
  }
  if (!ParseArgs(options, {"--device", "--title", "--limit"}, {"--notes", "--json"}, "search", kSearchUsage, parsed,
                 err)) {
    return false;
  }
  parsed.positional.insert(parsed.positional.end(), queries.begin(), queries.end());
  return true;
}

const char* KindName(SearchKind kind) {
  switch (kind) {
    case SearchKind::kAnnotation: return "annotation";
    case SearchKind::kBookmark: return "bookmark";
    default: return "chapter";
  }
}

}  // namespace

int CmdIndexLibrary(const Args& args, std::ostream& out, std::ostream& err) {
  ParsedArgs parsed;
  if (!ParseArgs(args, {"--device"}, {"--json"}, "index-library", kIndexUsage, parsed, err)) return 2;
  if (!parsed.positional.empty()) {
    err << "qtitle index-library: unexpected argument " << parsed.positional[0] << " (" << kIndexUsage << ")\n";
    return 2;
  }
  const std::string device = parsed.Has("--device") ? parsed.options["--device"] : "";
  UpToDate u = BringUpToDate(device, "index-library", true, err);
  const IndexSummary& s = u.summary;
  if (parsed.Has("--json")) {
    platform::JsonWriter json(out);
    json.BeginObject()
        .Field("titles", s.titles)
        .Field("indexed", s.indexed)
        .Field("removed", s.removed)
        .Field("unchanged", s.unchanged)
        .Field("failed", s.failed)
        .Field("bytes", static_cast<int64_t>(u.index->SizeInBytes()))
        .EndObject();
  } else {
    out << s.titles << " titles: " << s.indexed << " indexed, " << s.removed << " removed, " << s.unchanged
        << " unchanged, " << s.failed << " failed; the index takes " << u.index->SizeInBytes() << " bytes\n";
  }
  return u.notesRead ? 0 : 1;
}

int CmdSearch(const Args& args, std::ostream& out, std::ostream& err) {
  ParsedArgs parsed;
  if (!ParseSearchArgs(args, parsed, err)) return 2;
  if (parsed.positional.size() != 1 || !parsed.Has("--json")) {
    err << "qtitle search: " << kSearchUsage << "\n";
    return 2;
  }
  SearchOptions options;
  options.notesOnly = parsed.Has("--notes");
  if (parsed.Has("--title")) {
    const std::string& t = parsed.options["--title"];
    uint32_t id = 0;
    const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), id);
    if (t.empty() || ec != std::errc() || end != t.data() + t.size()) {
      err << "qtitle search: --title must be a title ID (a number from 0 to 4294967295), not '" << t << "'\n";
      return 2;
    }
    options.titleId = id;
  }
  if (parsed.Has("--limit")) {
    int limit = 0;
    if (!ParseInt(parsed.options["--limit"], limit) || limit < 1 || limit > 10000) {
      err << "qtitle search: --limit must be a number from 1 to 10000, not '" << parsed.options["--limit"] << "'\n";
      return 2;
    }
    options.limit = limit;
  }
  const std::string& query = parsed.positional[0];
  // A query that cannot be understood is named before any work is done.
  try {
    TranslateSearchQuery(query);
  } catch (const SearchQueryError& e) {
    err << "qtitle search: " << e.what() << "\n";
    return 1;
  }
  const std::string device = parsed.Has("--device") ? parsed.options["--device"] : "";
  UpToDate u = BringUpToDate(device, "search", false, err);
  platform::SqliteObjectStore store(u.device->SystemDbPath());
  NotesContext notes(store, NotesProgram::kReader);
  AnnotationDbSource annotations(notes);
  const std::vector<SearchHit> hits = u.index->Search(query, options, &annotations);
  platform::JsonWriter json(out);
  json.BeginArray();
  for (const SearchHit& h : hits) {
    json.BeginObject()
        .Field("title", h.title)
        .Field("titleId", h.titleId)
        .Field("file", h.file)
        .Field("chapter", h.chapter)
        .Field("chapterName", h.chapterName)
        .Field("position", h.position)
        .Field("snippet", h.snippet)
        .Field("rank", h.rank)
        .Field("kind", KindName(h.kind));
    if (h.kind != SearchKind::kChapter) json.Field("noteId", h.noteId);
    json.EndObject();
  }
  json.EndArray();
  return 0;
}

}  // namespace quorvel::qtitle
