// qtitle chapter FILE K --json [--library DIR] [--device DIR]: chapter K
// decoded as the reader decodes it, links checked against the titles of a
// library folder, annotation markers from a device's Annotations database.
#include <charconv>
#include <memory>
#include <optional>

#include "notes/annotation_db_source.h"
#include "notes/notes_context.h"
#include "platform/code_page.h"
#include "platform/device_folder.h"
#include "platform/host_file_system.h"
#include "platform/object_store_sqlite.h"
#include "titles/decode_chapter.h"
#include "titles/title.h"
#include "titles/title_lookup.h"
#include "tools/qtitle/commands.h"
#include "tools/qtitle/json.h"

namespace quorvel::qtitle {
namespace {

constexpr const char* kUsage = "usage: qtitle chapter FILE K --json [--library DIR] [--device DIR]";

bool EndsWith(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// The installed titles: the .pdb files of a folder that are neither
// favourites nor image files. Title IDs are read only when a link names
// a title by its ID.
class LibraryLookup : public ITitleLookup {
 public:
  LibraryLookup(platform::IFileSystem& fs, const std::string& folder) {
    for (const platform::FindData& f : fs.FindFiles(folder + "/*.pdb")) {
      const std::string path = folder + "/" + f.name;
      if (f.isDirectory || EndsWith(path, "I.pdb") || EndsWith(path, "_fav.pdb")) continue;
      titles_.push_back(std::make_unique<CTitle>(fs, nullptr, path));
    }
  }
  bool IsInstalled(std::string_view target) override {
    for (auto& title : titles_) {
      if (IsTitleIdTarget(target) ? TargetMatchesTitleId(target, title->GetTitleId())
                                  : TargetMatchesTitleName(target, title->GetName())) {
        return true;
      }
    }
    return false;
  }

 private:
  std::vector<std::unique_ptr<CTitle>> titles_;
};

// Keeps the last message instead of showing it.
class MessageKeeper : public platform::IUserInterface {
 public:
  int MessageBox(const std::string& text, const std::string&, unsigned) override {
    last = text;
    return platform::kIdOk;
  }
  std::string last;
};

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

void WriteChapter(JsonWriter& json, int k, const CTitle& title, const CChapterContent& c) {
  json.BeginObject()
      .Field("chapter", k)
      .Field("number", c.chapterNumber)
      .Field("caption", platform::Utf16ToUtf8(title.GetChapterCaption()))
      .Field("text", platform::BytesToUtf8(c.TextView()));
  json.Key("links").BeginArray();
  for (const CLinkRec& l : c.links) {
    json.BeginObject()
        .Field("kind", l.kind)
        .Field("title", platform::BytesToUtf8(l.targetTitle))
        .Field("chapter", l.targetChapter)
        .Field("target", platform::BytesToUtf8(l.targetName))
        .Field("offset", l.textOffset)
        .Field("length", l.length)
        .EndObject();
  }
  json.EndArray().Key("targets").BeginArray();
  for (const CTargetRec& t : c.targets) {
    json.BeginObject()
        .Field("kind", t.kind)
        .Field("label", platform::BytesToUtf8(t.label))
        .Field("name", platform::BytesToUtf8(t.name))
        .Field("offset", t.textOffset)
        .EndObject();
  }
  json.EndArray().Key("annotations").BeginArray();
  for (size_t i = 0; i < c.annotationIds.size(); ++i) {
    json.BeginObject().Field("id", c.annotationIds[i]).Field("offset", c.markerOffsets[i]).EndObject();
  }
  json.EndArray().EndObject();
}

}  // namespace

int CmdChapter(const Args& args, std::ostream& out, std::ostream& err) {
  std::vector<std::string> positional;
  std::optional<std::string> library, device;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--json") continue;
    if ((a == "--library" || a == "--device") && i + 1 < args.size()) {
      (a == "--library" ? library : device) = args[++i];
    } else if (a.size() > 1 && a[0] == '-' && !(a[1] >= '0' && a[1] <= '9')) {
      err << "qtitle chapter: unknown option " << a << " (" << kUsage << ")\n";
      return 2;
    } else {
      positional.push_back(a);
    }
  }
  int k = 0;
  if (positional.size() != 2) {
    err << "qtitle chapter: " << kUsage << "\n";
    return 2;
  }
  const std::string& kText = positional[1];
  const auto [end, ec] = std::from_chars(kText.data(), kText.data() + kText.size(), k);
  if (ec != std::errc() || end != kText.data() + kText.size()) {
    err << "qtitle chapter: K must be a chapter index, not '" << kText << "' (" << kUsage << ")\n";
    return 2;
  }

  platform::HostFileSystem fs;
  MessageKeeper ui;
  CTitle title(fs, &ui, positional[0]);
  if (!title.Open()) {
    err << "qtitle chapter: " << title.LastError() << "\n";
    return 1;
  }
  LibraryLookup lookup(fs, library ? *library : FolderOf(positional[0]));

  std::unique_ptr<CChapterContent> content;
  if (device) {
    platform::DeviceFolder folder = platform::DeviceFolder::Open(platform::ChooseDeviceFolder(*device));
    platform::SqliteObjectStore store(folder.systemDbPath());
    NotesContext notes(store, NotesProgram::kReader);
    AnnotationDbSource annotations(notes);
    content = title.DecodeChapter(k, lookup, annotations);
  } else {
    NoAnnotations annotations;
    content = title.DecodeChapter(k, lookup, annotations);
  }
  if (!content) {
    err << "qtitle chapter: " << (ui.last.empty() ? "chapter " + kText + " cannot be decoded" : ui.last) << "\n";
    return 1;
  }
  JsonWriter json(out);
  WriteChapter(json, k, title, *content);
  return 0;
}

}  // namespace quorvel::qtitle
