#include "notes/favorites.h"

#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "notes/favorites_file.h"
#include "platform/code_page.h"

namespace quorvel {
namespace {

using platform::FileError;
using platform::IFileSystem;
using platform::IUserInterface;

// A favourites file larger than this is not one the reader wrote.
constexpr uint64_t kMaxFileSize = 1 << 20;

// The name's code page bytes, or none when a character has no code page
// byte or is a control character (bytes below 32 are prefix codes in a
// stored name).
std::optional<std::string> StoredName(std::u16string_view name) {
  std::string bytes;
  for (char16_t c : name) {
    const uint8_t b = platform::WideCharToAnsi(c);
    if (b < 32 || (b == '?' && c != u'?')) return std::nullopt;
    bytes.push_back(static_cast<char>(b));
  }
  return bytes;
}

class FavoritesWriter {
 public:
  FavoritesWriter(CTitle& title, IUserInterface& ui)
      : title_(title), ui_(ui), fs_(title.FileSystem()), path_(title.GetFavoritesPath()) {}

  // False, with the reason reported, when the title's path names no
  // favourites file of its own.
  bool HasPath() {
    if (path_ != title_.GetPath()) return true;
    ui_.ReportError(title_.GetPath() + " does not end in .pdb, so it has no favorites file.");
    return false;
  }

  // The file as it is; none when it does not exist. Throws FileError or
  // FavoritesFileError.
  std::optional<FavoritesFile> Read() {
    if (!fs_.Exists(path_)) return std::nullopt;
    std::unique_ptr<platform::IFile> file = fs_.OpenRead(path_);
    const uint64_t length = file->GetLength();
    if (length > kMaxFileSize)
      throw FavoritesFileError("it is " + std::to_string(length) + " bytes long, far more than a favorites list");
    std::vector<uint8_t> bytes(static_cast<size_t>(length));
    bytes.resize(bytes.empty() ? 0 : file->Read(bytes.data(), bytes.size()));
    file->Close();
    return FavoritesFile(std::move(bytes));
  }

  // Writes bytes beside the file and moves them over it, then reloads the
  // title's favourites lists. Throws FileError; the old file is then as it
  // was.
  void Write(const std::vector<uint8_t>& bytes) {
    const std::string temp = path_ + ".tmp";
    try {
      std::unique_ptr<platform::IFile> file = fs_.Create(temp);
      file->Write(bytes.data(), bytes.size());
      file->Close();
      fs_.Replace(temp, path_);
    } catch (const FileError&) {
      try {
        if (fs_.Exists(temp)) fs_.Delete(temp);
      } catch (const FileError&) {
      }
      throw;
    }
    title_.GetIndexLists().ReloadFavorites(fs_);
  }

  void ReportDamaged(const FavoritesFileError& e) {
    ui_.ReportError(path_ + " is not a valid favorites file: " + e.what() + ". It was left as it is.");
  }

 private:
  CTitle& title_;
  IUserInterface& ui_;
  IFileSystem& fs_;
  std::string path_;
};

}  // namespace

bool AddFavorite(CTitle& title, std::u16string_view chapterName, uint16_t chapterNumber, IUserInterface& ui) {
  if (chapterName.empty()) return false;
  const std::optional<std::string> name = StoredName(chapterName);
  if (!name) {
    ui.ReportError("The chapter name \"" + platform::Utf16ToUtf8(chapterName) +
                   "\" holds a character that a favorites list cannot keep.");
    return false;
  }
  std::unique_lock lock(title.GetFavoritesFileLock());
  FavoritesWriter writer(title, ui);
  if (!writer.HasPath()) return false;
  try {
    const std::optional<FavoritesFile> file = writer.Read();
    if (!file) {
      writer.Write(FavoritesFile::First(platform::WideToAnsi(title.GetName()), *name, chapterNumber));
      return true;
    }
    if (file->Full(name->size())) {
      ui.MessageBox(kFavoritesFullMessage, "", platform::kMbOk);
      return false;
    }
    if (file->Contains(*name)) return false;
    writer.Write(file->Added(*name, chapterNumber));
    return true;
  } catch (const FavoritesFileError& e) {
    writer.ReportDamaged(e);
  } catch (const FileError& e) {
    ui.ReportError(e.what());
  }
  return false;
}

bool RemoveFavorite(CTitle& title, int64_t index, IUserInterface& ui) {
  if (index < 0) return false;
  std::unique_lock lock(title.GetFavoritesFileLock());
  FavoritesWriter writer(title, ui);
  if (!writer.HasPath()) return false;
  try {
    const std::optional<FavoritesFile> file = writer.Read();
    if (!file || static_cast<uint64_t>(index) >= file->Entries().size()) return false;
    writer.Write(file->Removed(static_cast<size_t>(index)));
    return true;
  } catch (const FavoritesFileError& e) {
    writer.ReportDamaged(e);
  } catch (const FileError& e) {
    ui.ReportError(e.what());
  }
  return false;
}

}  // namespace quorvel
