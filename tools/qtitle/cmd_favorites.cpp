// qtitle favorite add FILE NAME NUMBER, qtitle favorite remove FILE INDEX
// and qtitle favorites FILE --json: the title's favourites file changed by
// the reader's AddFavorite and RemoveFavorite, and listed as the navigator
// reads it.
#include <charconv>
#include <limits>
#include <memory>
#include <sstream>

#include "notes/favorites.h"
#include "notes/favorites_file.h"
#include "platform/code_page.h"
#include "platform/host_file_system.h"
#include "titles/title.h"
#include "titles/title_error.h"
#include "tools/qtitle/chapter_loader.h"
#include "tools/qtitle/commands.h"
#include "platform/json_writer.h"

namespace quorvel::qtitle {
namespace {

constexpr const char* kFavoriteUsage = "usage: qtitle favorite add FILE NAME NUMBER | qtitle favorite remove FILE INDEX";
constexpr const char* kFavoritesUsage = "usage: qtitle favorites FILE --json";

// What the reader would show in a message box goes to standard error.
class ErrorStreamUi : public platform::IUserInterface {
 public:
  explicit ErrorStreamUi(std::ostream& err) : err_(err) {}
  int MessageBox(const std::string& text, const std::string&, unsigned) override {
    err_ << "qtitle favorite: " << text << "\n";
    return platform::kIdOk;
  }

 private:
  std::ostream& err_;
};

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
  ErrorStreamUi ui(err);
  CTitle title(fs, nullptr, args[1]);
  if (!title.Open()) {
    err << "qtitle favorite: " << title.LastError() << "\n";
    return 1;
  }
  const bool changed = add ? AddFavorite(title, platform::Utf8ToUtf16(args[2]), number, ui)
                           : RemoveFavorite(title, index, ui);
  return changed ? 0 : 1;
}

int CmdFavorites(const Args& args, std::ostream& out, std::ostream& err) {
  ParsedArgs parsed;
  if (!ParseArgs(args, {}, {"--json"}, "favorites", kFavoritesUsage, parsed, err)) return 2;
  if (parsed.positional.size() != 1 || !parsed.Has("--json")) {
    err << "qtitle favorites: " << kFavoritesUsage << "\n";
    return 2;
  }
  platform::HostFileSystem fs;
  CTitle title(fs, nullptr, parsed.positional[0]);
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
      // A damaged file, which the reader ignores, is said to be so.
      FavoritesFile checked(platform::ReadWholeFile(fs, path));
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
