// qtitle notes export: every bookmark and annotation of the device, grouped
// by title and chapter in reading order, as Markdown for people or JSON for
// programs.
#include <algorithm>
#include <map>
#include <sstream>
#include <vector>

#include "notes/annotation_rec.h"
#include "notes/bookmark_rec.h"
#include "notes/category_drop_down.h"
#include "platform/code_page.h"
#include "platform/host_file_system.h"
#include "tools/qtitle/chapter_loader.h"
#include "tools/qtitle/commands.h"
#include "tools/qtitle/host_files.h"
#include "tools/qtitle/notes_cli.h"

namespace quorvel::qtitle {
namespace {

// Gathers the notes of a device into one nested map and turns that map into a single text. Collect
// fills AllNotes from the bookmark and annotation databases, the map keys put titles and chapter
// numbers in ascending order, and either Json or Markdown renders the result. The text is complete
// before any of it is written, to out or to the -o file, so a database that cannot be read leaves
// no partial export. Bad arguments give status 2, and failures to read or write give 1.
constexpr const char* kUsage =
    "usage: qtitle notes export --device DIR [--title NAME] --format markdown|json [-o FILE]";

// The notes of one chapter of one title. Either list may be empty, since a single record of either
// kind creates the entry.
struct ChapterNotes {
  std::u16string chapterName;  // from its bookmarks; empty when none names it
  std::vector<CBookmarkRec> bookmarks;
  std::vector<CAnnotationRec> annotations;
};
// title name -> chapter -> its notes
using AllNotes = std::map<std::u16string, std::map<uint16_t, ChapterNotes>>;

std::string U8(const std::u16string& s) { return platform::Utf16ToUtf8(s); }

// Reads every record; false when a database cannot be read.
bool Collect(NotesContext& notes, const std::optional<std::u16string>& title, AllNotes& all) {
  // The two databases are read one after the other, the first being closed before the second is
  // opened. On false, all may already hold the bookmarks, so the caller must not use it.
  if (!CBookmarkRec::OpenDb(notes)) return false;
  CBookmarkRec b(notes);
  for (bool ok = b.SeekFirst(); ok; ok = b.SeekNext()) {
    // The title must match exactly, case included. Without a filter every record is taken.
    if (title && b.titleName != *title) continue;
    // Indexing creates the title and the chapter when they are first met, so a title without
    // matching records never appears in the output.
    ChapterNotes& chapter = all[b.titleName][b.chapter];
    // The first bookmark with a name settles the chapter's name; later ones do not replace it.
    if (chapter.chapterName.empty()) chapter.chapterName = b.chapterName;
    chapter.bookmarks.push_back(b);
  }
  CBookmarkRec::CloseDb(notes);
  if (!CAnnotationRec::OpenDb(notes)) return false;
  CAnnotationRec a(notes);
  for (bool ok = a.SeekFirst(); ok; ok = a.SeekNext()) {
    if (title && a.titleName != *title) continue;
    all[a.titleName][a.chapter].annotations.push_back(a);
  }
  CAnnotationRec::CloseDb(notes);
  for (auto& [name, chapters] : all) {
    for (auto& [k, chapter] : chapters) {
      // Bookmarks at the same position keep the order in which the database gave them.
      std::stable_sort(chapter.bookmarks.begin(), chapter.bookmarks.end(),
                       [](const CBookmarkRec& x, const CBookmarkRec& y) { return x.position < y.position; });
    }
  }
  return true;
}

// Bookmarks and annotations stay in separate arrays here, unlike in Markdown, and each record
// carries its own position. With no notes at all the result is an empty array.
std::string Json(const AllNotes& all, const BookmarkItemList& categories) {
  std::ostringstream out;
  platform::JsonWriter json(out);
  json.BeginArray();
  for (const auto& [title, chapters] : all) {
    json.BeginObject().Field("title", U8(title)).Key("chapters").BeginArray();
    for (const auto& [k, chapter] : chapters) {
      json.BeginObject().Field("chapter", k).Field("chapterName", U8(chapter.chapterName)).Key("bookmarks").BeginArray();
      for (const CBookmarkRec& b : chapter.bookmarks) WriteBookmarkJson(json, b, categories);
      json.EndArray().Key("annotations").BeginArray();
      for (const CAnnotationRec& a : chapter.annotations) {
        json.BeginObject()
            .Field("id", a.oid)
            .Field("title", U8(a.titleName))
            .Field("chapter", a.chapter)
            .Field("position", a.position)
            .Field("text", U8(a.text))
            .EndObject();
      }
      json.EndArray().EndObject();
    }
    json.EndArray().EndObject();
  }
  json.EndArray();
  return out.str();
}

// One Markdown line of text: line breaks become spaces.
std::string Line(const std::u16string& text) {
  std::string s = U8(text);
  // Replacing single bytes cannot damage UTF-8 text, because bytes of longer characters are all
  // 0x80 or above. A CR LF pair becomes two spaces.
  std::replace(s.begin(), s.end(), '\n', ' ');
  std::replace(s.begin(), s.end(), '\r', ' ');
  return s;
}

std::string Markdown(const AllNotes& all, const BookmarkItemList& categories) {
  std::ostringstream out;
  out << "# Notes\n";
  for (const auto& [title, chapters] : all) {
    out << "\n## " << Line(title) << "\n";
    for (const auto& [k, chapter] : chapters) {
      // A chapter known only from annotations has no name, so it gets the plain word and its
      // number.
      out << "\n### " << (chapter.chapterName.empty() ? "Chapter" : Line(chapter.chapterName)) << " (chapter " << k
          << ")\n\n";
      // Bookmarks and annotations together, by their place in the chapter.
      size_t b = 0, a = 0;
      while (b < chapter.bookmarks.size() || a < chapter.annotations.size()) {
        // Merges the two lists by comparing their heads, with the bookmark first on a tie.
        // Bookmarks at 10 and 30 with notes at 10 and 20 give bookmark 10, note 10, note 20,
        // bookmark 30. The size tests come first so that neither list is read past its end.
        const bool bookmark = a == chapter.annotations.size() ||
                              (b < chapter.bookmarks.size() &&
                               chapter.bookmarks[b].position <= chapter.annotations[a].position);
        if (bookmark) {
          const CBookmarkRec& r = chapter.bookmarks[b++];
          // Category 0 means none and is not looked up. A value missing from the list also gives
          // kNone, and the bracketed label is then left out.
          const int item = r.category == 0 ? BookmarkItemList::kNone : categories.FindValue(r.category);
          out << "- Bookmark **" << Line(r.description) << "**";
          if (item != BookmarkItemList::kNone) out << " [" << Line(categories.At(static_cast<size_t>(item)).text) << "]";
          if (!r.note.empty()) out << ": " << Line(r.note);
          out << "\n";
        } else {
          out << "- Note: " << Line(chapter.annotations[a++].text) << "\n";
        }
      }
    }
  }
  return out.str();
}

}  // namespace

int CmdNotes(const Args& args, std::ostream& out, std::ostream& err) {
  ParsedArgs parsed;
  const bool exporting = !args.empty() && args[0] == "export";
  // A refusal of ParseArgs is on err already: one line, not two.
  if (exporting && !ParseArgs(Args(args.begin() + 1, args.end()), {"--device", "--title", "--format", "-o"}, {},
                              "notes export", kUsage, parsed, err)) {
    return 2;
  }
  // --format has no default: when it is missing, the lookup gives an empty string, which matches
  // neither name.
  if (!exporting || !parsed.Has("--device") || !parsed.positional.empty() ||
      (parsed.options["--format"] != "markdown" && parsed.options["--format"] != "json")) {
    err << "qtitle notes: " << kUsage << "\n";
    return 2;
  }
  std::unique_ptr<DeviceNotes> device = OpenDeviceNotes(parsed.options["--device"], "notes export", err);
  if (!device) return 1;
  // An unset title means all titles. An empty --title is still a filter and matches only records
  // whose title is empty.
  std::optional<std::u16string> title;
  if (parsed.Has("--title")) title = platform::Utf8ToUtf16(parsed.options["--title"]);
  // The collected records were built with the device's context; device is declared earlier and so
  // outlives them.
  AllNotes all;
  if (!Collect(device->Context(), title, all)) {
    err << "qtitle notes export: cannot read the notes in " << device->SystemDbPath() << ": "
        << device->LastErrorText() << "\n";
    return 1;
  }
  BookmarkItemList categories;
  // Both output forms need this list to turn a bookmark's category number into its text, so it is
  // filled before either one runs.
  FillCategoryDropDown(device->Context(), categories, false);
  const std::string text =
      parsed.options["--format"] == "json" ? Json(all, categories) : Markdown(all, categories);
  if (!parsed.Has("-o")) {
    out << text;
    return 0;
  }
  try {
    platform::HostFileSystem fs;
    WriteWholeFile(fs, parsed.options["-o"], std::vector<uint8_t>(text.begin(), text.end()));
  } catch (const platform::FileError& e) {
    err << "qtitle notes export: " << e.what() << "\n";
    return 1;
  }
  return 0;
}

}  // namespace quorvel::qtitle
