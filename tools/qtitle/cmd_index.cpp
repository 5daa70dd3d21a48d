// qtitle index FILE [--list NAME] [--from I] [--count N] --json: entries of
// an index list read with ReadIndexEntry, target names included.
#include <algorithm>
#include <charconv>
#include <memory>
#include <sstream>

#include "platform/code_page.h"
#include "platform/host_file_system.h"
#include "titles/title.h"
#include "titles/title_error.h"
#include "tools/qtitle/chapter_loader.h"
#include "tools/qtitle/commands.h"
#include "platform/json_writer.h"

namespace quorvel::qtitle {
namespace {

// Prints a slice of one index list as JSON. CmdIndex opens the title, asks for the entry count of
// the chosen list, turns --from and --count into a half-open range, and reads that range entry by
// entry. The JSON gathers in a string buffer first, so a read that fails midway leaves out empty
// and gives status 1, while bad arguments give status 2.
constexpr const char* kUsage = "usage: qtitle index FILE [--list NAME] [--from I] [--count N] --json";

bool ParseCount(const std::string& text, int64_t& value) {
  // The number must fill the whole text: 12a stops before the a, an empty text is an error, and a
  // value beyond int64_t is out of range. A minus sign does parse, so the sign is tested
  // separately.
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && end == text.data() + text.size() && value >= 0;
}

// The name of the list a list name selects, as the navigator shows it.
std::u16string ShownListName(const CTitle& title, const std::u16string& name) {
  // With singleIndex set, a name other than My Favorites is shown as Index, the empty name
  // included. Otherwise an empty name stands for list 0.
  if (title.Features().singleIndex && name != u"My Favorites") return u"Index";
  return name.empty() ? title.GetListName(0) : name;
}

}  // namespace

int CmdIndex(const Args& args, std::ostream& out, std::ostream& err) {
  ParsedArgs parsed;
  if (!ParseArgs(args, {"--list", "--from", "--count"}, {"--json"}, "index", kUsage, parsed, err)) return 2;
  if (parsed.positional.size() != 1) {
    err << "qtitle index: " << kUsage << "\n";
    return 2;
  }
  const std::string& file = parsed.positional[0];
  const std::u16string list = platform::Utf8ToUtf16(parsed.options["--list"]);
  int64_t from = 0;
  // -1 means that no --count was given. ParseCount refuses negative numbers, so the command line
  // cannot produce it.
  int64_t count = -1;
  for (const char* option : {"--from", "--count"}) {
    if (parsed.Has(option) && !ParseCount(parsed.options[option], option == std::string("--from") ? from : count)) {
      err << "qtitle index: " << option << " needs a number, not '" << parsed.options[option] << "' (" << kUsage
          << ")\n";
      return 2;
    }
  }

  platform::HostFileSystem fs;
  CTitle title(fs, file);
  if (!title.Open()) {
    err << "qtitle index: " << title.LastError() << "\n";
    return 1;
  }
  const int64_t entries = title.GetListEntryCount(list);
  // Only a negative count means that there is no such list. A count of 0 goes on and prints an
  // empty array.
  if (entries < 0) {
    err << "qtitle index: " << file << " has no index list"
        << (list.empty() ? std::string() : " named '" + platform::Utf16ToUtf8(list) + "'") << "\n";
    return 1;
  }
  // One past the last entry to print. With 10 entries, --from 8 --count 5 gives min(10, 13) = 10,
  // so entries 8 and 9 are printed.
  const int64_t last = count < 0 ? entries : std::min(entries, from + count);

  std::ostringstream buffer;  // written out only when every entry could be read
  platform::JsonWriter json(buffer);
  json.BeginObject()
      .Field("list", platform::Utf16ToUtf8(ShownListName(title, list)))
      .Field("count", entries)
      .Key("entries")
      .BeginArray();
  try {
    std::unique_ptr<platform::IFile> listFile;
    // One open file serves all the reads below. An empty range opens none, so a --from past the
    // end still prints a complete object with no entries.
    if (from < last) listFile = fs.OpenRead(title.GetListFilePath(list));
    for (int64_t i = from; i < last; ++i) {
      IndexEntry e;
      if (!title.GetIndexLists().ReadIndexEntry(fs, list, i, listFile.get(), true, e)) {
        err << "qtitle index: entry " << i << " of the list cannot be read\n";
        return 1;
      }
      json.BeginObject()
          .Field("index", i)
          .Field("name", platform::Utf16ToUtf8(e.name))
          .Field("chapter", e.chapter)
          .Field("target", platform::Utf16ToUtf8(e.targetName))
          .EndObject();
    }
  } catch (const platform::FileError& e) {
    err << "qtitle index: " << e.what() << "\n";
    return 1;
  } catch (const TitleFormatError& e) {
    err << "qtitle index: " << e.what() << "\n";
    return 1;
  }
  json.EndArray().EndObject();
  out << buffer.str();
  return 0;
}

}  // namespace quorvel::qtitle
