// qtitle info FILE --json: what the full open of a title learns about it.
#include <vector>

#include "platform/code_page.h"
#include "platform/host_file_system.h"
#include "titles/title.h"
#include "tools/qtitle/commands.h"
#include "platform/json_writer.h"

namespace quorvel::qtitle {
namespace {

// Opens one title and prints its header values, its contents tree and its index lists as a single
// JSON object. CmdInfo writes the plain fields itself, then hands the same JsonWriter to
// WriteContents and WriteLists, each of which adds one array under the key written just before the
// call. The JSON goes straight to out without a buffer, which works because the error returns all
// come before the first byte is written.
std::string Utf8(const std::u16string& text) { return platform::Utf16ToUtf8(text); }

// The contents tree as nested ITEMs, without recursion (trees may be deep).
void WriteContents(platform::JsonWriter& json, const ContentsList& top) {
  // One open list of the tree: next is the index of the item to write when the walk comes back to
  // this level.
  struct Level {
    const ContentsList* items;
    size_t next;
  };
  std::vector<Level> stack{{&top, 0}};
  json.BeginArray();
  while (!stack.empty()) {
    Level& level = stack.back();
    // A finished list closes its array, and an empty section gets here at once with 0 == 0. The
    // top list has no object around it, so EndObject is called only while a parent level remains.
    if (level.next == level.items->size()) {
      json.EndArray();
      stack.pop_back();
      if (!stack.empty()) json.EndObject();  // the section that held the list
      continue;
    }
    // next moves on before a section is pushed, so the parent resumes after that section. The push
    // may also move the stack's storage, which is why level is not used after it; item refers into
    // the contents list and not into the stack.
    const CContentsItem& item = *(*level.items)[level.next++];
    if (const CChapterInfo* chapter = item.AsChapter()) {
      json.BeginObject()
          .Field("chapter", chapter->GetChapterIndex())
          .Field("name", Utf8(chapter->GetName()))
          .EndObject();
    } else {
      // The object and its children array stay open here and are closed when the pushed level runs
      // out. A section S holding chapter 4 comes out as section S, children, chapter 4, end of
      // array, end of object.
      json.BeginObject().Field("section", Utf8(item.GetName())).Key("children").BeginArray();
      stack.push_back({&item.AsSection()->GetChildren(), 0});
    }
  }
}

// The lists the Index navigator offers besides "Contents", in its order:
// below format 4 "My Favorites" and "Index", else the directory's lists.
void WriteLists(platform::JsonWriter& json, const CTitle& title) {
  auto list = [&](const std::u16string& name, bool favorites) {
    json.BeginObject()
        .Field("name", Utf8(name))
        .Field("favorites", favorites)
        .Field("entries", title.GetListEntryCount(name))
        .EndObject();
  };
  json.BeginArray();
  if (!title.Features().listDirectory) {
    // Without a list directory the names are fixed, and each list is written only if the title has
    // it, so the array may be empty.
    if (title.IsFavoritesList(0)) list(u"My Favorites", true);
    if (title.HasListRecord()) list(u"Index", false);
  } else {
    for (int i = 0; i < title.GetListCount(); ++i) list(title.GetListName(i), title.IsFavoritesList(i));
  }
  json.EndArray();
}

}  // namespace

int CmdInfo(const Args& args, std::ostream& out, std::ostream& err) {
  std::vector<std::string> files;
  for (const std::string& arg : args) {
    if (arg == "--json") continue;
    // A lone dash is no option and counts as a file name.
    if (arg.size() > 1 && arg[0] == '-') {
      err << "qtitle info: unknown option " << arg << " (usage: qtitle info FILE --json)\n";
      return 2;
    }
    files.push_back(arg);
  }
  if (files.size() != 1) {
    err << "qtitle info: expected one FILE (usage: qtitle info FILE --json)\n";
    return 2;
  }
  platform::HostFileSystem fs;
  CTitle title(fs, files[0]);
  if (!title.Open()) {
    err << "qtitle info: " << title.LastError() << "\n";
    return 1;
  }
  platform::JsonWriter json(out);
  json.BeginObject()
      .Field("name", Utf8(title.GetName()))
      .Field("format", title.GetFormatVersion())
      .Field("titleId", title.GetTitleId())
      .Field("chapterCount", title.GetChapterCount())
      .Field("firstChapterRecord", title.GetFirstChapterRecord())
      .Field("recordCount", title.GetRecordCount())
      .Field("fileLength", title.GetFileLength())
      .Field("usesIndexFirst", title.UsesIndexFirst())
      .Field("hasListRecord", title.HasListRecord())
      .Field("coverCaption", Utf8(title.GetCoverCaption()));
  json.Key("contents");
  WriteContents(json, title.GetContents());
  json.Key("lists");
  WriteLists(json, title);
  json.EndObject();
  return 0;
}

}  // namespace quorvel::qtitle
