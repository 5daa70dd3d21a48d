/*
 * Changes a favourites file by reading it, asking a callback for the new bytes and replacing the
 * file with them. AddFavorite and RemoveFavorite supply the callbacks, while Rewrite does the
 * locking and turns file exceptions into refusals. The lock inside the process is taken first and
 * let go last, so the lists are reloaded after the lock between processes has gone but before
 * another holder in this process can get in.
 */
#include "notes/favorites.h"

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/code_page.h"
#include "platform/file_replacement.h"
#include "titles/favorites_file.h"

namespace quorvel {
namespace {

using platform::FileError;

// The name's code page bytes, or none when a character has no code page
// byte or is a control character (bytes below 32 are prefix codes in a
// stored name).
std::optional<std::string> StoredName(std::u16string_view name) {
  std::string bytes;
  for (char16_t c : name) {
    const uint8_t b = platform::WideCharToAnsi(c);
    // A '?' that did not come from u'?' stands for a character the code page lacks, while a real
    // question mark passes.
    if (b < 32 || (b == '?' && c != u'?')) return std::nullopt;
    bytes.push_back(static_cast<char>(b));
  }
  return bytes;
}

FavoriteChange Refused(FavoriteRefusal why, std::string message = {}) { return {why, std::move(message)}; }

// One read-modify-write of a title's favourites file. change(file) gives
// the new bytes, or a refusal; file is none when there is no file yet.
template <typename Change>
FavoriteChange Rewrite(CTitle& title, Change change) {
  const std::string path = title.GetFavoritesPath();
  // An unchanged path would make the write below replace the title itself.
  if (path == title.GetPath()) {
    return Refused(FavoriteRefusal::kNoFavoritesFile,
                   title.GetPath() + " does not end in .pdb, so it has no favorites file.");
  }
  platform::IFileSystem& fs = title.FileSystem();
  std::unique_lock inProcess(title.GetFavoritesFileLock());
  try {
    {
      const std::unique_ptr<platform::IFileLock> writers = fs.LockWriters(path);
      // Runs under the writers' lock, so a temporary file found here cannot belong to a writer
      // that holds the lock and is still at work.
      platform::RemoveStaleTemporaries(fs, path);
      std::variant<std::vector<uint8_t>, FavoriteChange> result = change(ReadFavoritesFile(fs, path));
      // Returning here skips both the replacement and the reload, so a refused change leaves file
      // and lists as they were.
      if (auto* refused = std::get_if<FavoriteChange>(&result)) return *refused;
      platform::ReplaceFile(fs, path, std::get<std::vector<uint8_t>>(result));
    }
    title.GetIndexLists().ReloadFavorites(fs);
    return {};
  } catch (const FavoritesFileError& e) {
    return Refused(FavoriteRefusal::kDamaged,
                   path + " is not a valid favorites file: " + e.what() + ". It was left as it is.");
  } catch (const FileError& e) {
    return Refused(FavoriteRefusal::kFileError, e.what());
  }
}

}  // namespace

FavoriteChange AddFavorite(CTitle& title, std::u16string_view chapterName, uint16_t chapterNumber) {
  if (chapterName.empty()) return Refused(FavoriteRefusal::kEmptyName);
  const std::optional<std::string> name = StoredName(chapterName);
  if (!name) {
    return Refused(FavoriteRefusal::kUnstorableName, "The chapter name \"" + platform::Utf16ToUtf8(chapterName) +
                                                         "\" holds a character that a favorites list cannot keep.");
  }
  return Rewrite(title, [&](const std::optional<FavoritesFile>& file)
                            -> std::variant<std::vector<uint8_t>, FavoriteChange> {
    if (!file) return FavoritesFile::First(platform::WideToAnsi(title.GetName()), *name, chapterNumber);
    // Tested before Contains, so a full list reports kFull even for a name it already holds.
    if (file->Full(name->size())) return Refused(FavoriteRefusal::kFull, kFavoritesFullMessage);
    if (file->Contains(*name)) return Refused(FavoriteRefusal::kListed);
    return file->Added(*name, chapterNumber);
  });
}

FavoriteChange RemoveFavorite(CTitle& title, int64_t index) {
  // Ruled out before any lock is taken, which also keeps the later casts to unsigned types from
  // changing the value.
  if (index < 0) return Refused(FavoriteRefusal::kNoSuchEntry);
  return Rewrite(title, [&](const std::optional<FavoritesFile>& file)
                            -> std::variant<std::vector<uint8_t>, FavoriteChange> {
    // Checked against the file as just read, not the list the caller saw: with three entries index
    // 2 is the last one accepted and 3 is refused.
    if (!file || static_cast<uint64_t>(index) >= file->Entries().size()) return Refused(FavoriteRefusal::kNoSuchEntry);
    return file->Removed(static_cast<size_t>(index));
  });
}

}  // namespace quorvel
