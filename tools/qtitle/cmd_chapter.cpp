// qtitle chapter FILE K --json [--library DIR] [--device DIR]: chapter K
// decoded as the reader decodes it, links checked against the titles of a
// library folder, annotation markers from a device's Annotations database.
#include <memory>
#include <optional>

#include "notes/annotation_db_source.h"
#include "notes/notes_context.h"
#include "platform/code_page.h"
#include "platform/device_folder.h"
#include "platform/object_store_sqlite.h"
#include "tools/qtitle/chapter_loader.h"
#include "tools/qtitle/commands.h"
#include "platform/json_writer.h"

namespace quorvel::qtitle {
namespace {

// Decodes one chapter through LoadChapter and prints its text, links, targets and annotation
// markers as a single JSON object. CmdChapter collects the optional sources first, a library
// folder for links and a device database for annotations, because LoadChapter takes them together.
// WriteChapter then only formats what was loaded. Bad usage returns 2 and a chapter that does not
// load returns 1.
constexpr const char* kUsage = "usage: qtitle chapter FILE K --json [--library DIR] [--device DIR]";

void WriteChapter(platform::JsonWriter& json, int k, const CTitle& title, const CChapterContent& c) {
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
  // Ids and offsets are parallel arrays: entry i of one belongs to entry i of the other.
  for (size_t i = 0; i < c.annotationIds.size(); ++i) {
    json.BeginObject().Field("id", c.annotationIds[i]).Field("offset", c.markerOffsets[i]).EndObject();
  }
  json.EndArray().EndObject();
}

}  // namespace

int CmdChapter(const Args& args, std::ostream& out, std::ostream& err) {
  ParsedArgs parsed;
  if (!ParseArgs(args, {"--library", "--device"}, {"--json"}, "chapter", kUsage, parsed, err)) return 2;
  int k = 0;
  // The parsed k serves as a check and as the "chapter" value in the output; LoadChapter is given
  // the argument's text.
  if (parsed.positional.size() != 2 || !ParseInt(parsed.positional[1], k)) {
    err << "qtitle chapter: " << kUsage << "\n";
    return 2;
  }
  ChapterSources sources;
  if (parsed.Has("--library")) sources.libraryFolder = parsed.options["--library"];

  // The device's database stays open only while the chapter is decoded.
  std::optional<platform::SqliteObjectStore> store;
  // Declared outside the if so that they live until the function returns, as sources keeps a bare
  // pointer to annotations. Each is built on the one before it, and they are destroyed in the
  // reverse order.
  std::optional<NotesContext> notes;
  std::optional<AnnotationDbSource> annotations;
  if (parsed.Has("--device")) {
    const platform::DeviceFolder folder =
        platform::DeviceFolder::Open(platform::ChooseDeviceFolder(parsed.options["--device"]));
    store.emplace(folder.SystemDbPath());
    notes.emplace(*store, NotesProgram::kReader);
    annotations.emplace(*notes);
    sources.annotations = &*annotations;
  }
  const std::unique_ptr<LoadedChapter> loaded =
      LoadChapter("chapter", parsed.positional[0], parsed.positional[1], err, sources);
  if (!loaded) return 1;
  // Writing straight to out is fine at this point, since loading has succeeded and no error return
  // follows.
  platform::JsonWriter json(out);
  WriteChapter(json, k, *loaded->title, *loaded->content);
  return 0;
}

}  // namespace quorvel::qtitle
