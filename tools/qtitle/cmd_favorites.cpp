// qtitle favorite add FILE NAME NUMBER, qtitle favorite remove FILE INDEX
// and qtitle favorites FILE --json: the title's favourites file changed by
// the reader's AddFavorite and RemoveFavorite, and listed as the navigator
// reads it. A refusal prints the reader's message, or says why when the
// reader shows none, and exits 1.
#include <charconv>
#include <limits>
#include <memory>
#include <sstream>

#include "notes/favorites.h"
#include "platform/code_page.h"
#include "platform/host_file_system.h"
#include "titles/favorites_file.h"
#include "titles/title.h"
#include "titles/title_error.h"
#include "tools/qtitle/chapter_loader.h"
#include "tools/qtitle/commands.h"
#include "platform/json_writer.h"

namespace quorvel::qtitle {
namespace {

constexpr const char* kFavoriteUsage = "usage: qtitle favorite add FILE NAME NUMBER | qtitle favorite remove FILE INDEX";
constexpr const char* kFavoritesUsage = "usage: qtitle favorites FILE --json";

// Why the change was refused: the reader's message, or for the refusals it
// keeps quiet about, what was wrong.
std::string RefusalText(const FavoriteChange& change, const Args& args) {
  if (!change.message.empty()) return change.message;
  switch (change.refusal) {
    case FavoriteRefusal::kEmptyName: return "the chapter name is empty; nothing was added.";
    case FavoriteRefusal::kListed: return "\"" + args[2] + "\" is in the favorites list already; nothing was added.";
    case FavoriteRefusal::kNoSuchEntry:
      return "the favorites list of " + args[1] + " has no entry " + args[2] + "; nothing was removed.";
    default: return "the favorites file was not changed.";
  }
}

template <typename T>
bool ParseNumber(const std::string& text, T& value) {
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && end == text.data() + text.size() && !text.empty();
}

}  // namespace

int CmdFavorite(const Args& args, std::ostream&, std::ostream& err) {
  const bool add = !args.empty() && args[0] == "add";
  const bool remove = !args.empty() && args[0] == "remove";
  if (!(add && args.size() == 4) && !(remove && args.size() == 3)) {
    err << "qtitle favorite: " << kFavoriteUsage << "\n";
    return 2;
  }
  uint16_t number = 0;
  int64_t index = 0;
  if (add && (!ParseNumber(args[3], number) || number == 0)) {
    err << "qtitle favorite: NUMBER is the chapter number counted from 1 (1 to 65535), not '" << args[3] << "'\n";
    return 2;
  }
  if (remove && (!ParseNumber(args[2], index) || index < 0)) {
    err << "qtitle favorite: INDEX must be a number from 0, not '" << args[2] << "'\n";
    return 2;
  }

  platform::HostFileSystem fs;
  CTitle title(fs, args[1]);
  if (!title.Open()) {
    err << "qtitle favorite: " << title.LastError() << "\n";
    return 1;
  }
  const FavoriteChange change =
      add ? AddFavorite(title, platform::Utf8ToUtf16(args[2]), number) : RemoveFavorite(title, index);
  if (change.Changed()) return 0;
  err << "qtitle favorite: " << RefusalText(change, args) << "\n";
  return 1;
}

int CmdFavorites(const Args& args, std::ostream& out, std::ostream& err) {
  ParsedArgs parsed;
  if (!ParseArgs(args, {}, {"--json"}, "favorites", kFavoritesUsage, parsed, err)) return 2;
  if (parsed.positional.size() != 1 || !parsed.Has("--json")) {
    err << "qtitle favorites: " << kFavoritesUsage << "\n";
    return 2;
  }
  platform::HostFileSystem fs;
  CTitle title(fs, parsed.positional[0]);
  if (!title.Open()) {
    err << "qtitle favorites: " << title.LastError() << "\n";
    return 1;
  }
  std::ostringstream buffer;
  platform::JsonWriter json(buffer);
  json.BeginArray();
  try {
    const std::string path = title.GetFavoritesPath();
    if (path != title.GetPath() && fs.Exists(path)) {
      // A damaged file, which the reader ignores, is said to be so; one of
      // a size no favourites list has is not read.
      ReadFavoritesFile(fs, path);
      const int64_t n = title.GetListEntryCount(kFavoritesListName);
      for (int64_t i = 0; title.IsFavoritesList(0) && i < n; ++i) {
        IndexEntry e;
        if (!title.GetIndexLists().ReadIndexEntry(fs, kFavoritesListName, i, nullptr, false, e)) break;
        json.BeginObject()
            .Field("index", i)
            .Field("name", platform::Utf16ToUtf8(e.name))
            .Field("chapter", e.chapter)
            .Field("number", e.chapter + 1)
            .EndObject();
      }
    }
  } catch (const FavoritesFileError& e) {
    err << "qtitle favorites: " << title.GetFavoritesPath() << " is not a valid favorites file: " << e.what() << "\n";
    return 1;
  } catch (const platform::FileError& e) {
    err << "qtitle favorites: " << e.what() << "\n";
    return 1;
  } catch (const TitleFormatError& e) {
    err << "qtitle favorites: " << e.what() << "\n";
    return 1;
  }
  json.EndArray();
  out << buffer.str();
  return 0;
}

}  // namespace quorvel::qtitle
