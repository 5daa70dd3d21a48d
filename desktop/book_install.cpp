#include "desktop/book_install.h"

#include <filesystem>
#include <set>

#include "desktop/desktop_texts.h"
#include "desktop/title_copy.h"
#include "desktop/title_files.h"
#include "desktop/title_manager.h"
#include "import/import_error.h"
#include "import/imported_title_cache.h"
#include "import/title_import.h"
#include "platform/path_message.h"
#include "platform/case_fold.h"
#include "platform/companion_files.h"
#include "platform/code_page.h"
#include "platform/device_path_match.h"
#include "platform/memory_file_system.h"

namespace quorvel {

namespace {

constexpr size_t kMaxBookFileStem = 48;

bool SameName(const std::string& a, const std::string& b) {
  return platform::EqualsFolded(platform::Utf8ToUtf16(a), platform::Utf8ToUtf16(b));
}

bool Refused(unsigned char c) {
  return c < 0x20 || c == 0x7F || c == '.' || c == '\\' || c == '/' || c == ':' || c == '*' || c == '?' ||
         c == '"' || c == '<' || c == '>' || c == '|';
}

// The title name as the stem of a file name, before it is made unique.
std::string SafeStem(const std::string& titleName) {
  std::string stem;
  for (const unsigned char c : titleName) {
    const char kept = Refused(c) ? ' ' : static_cast<char>(c);
    if (kept == ' ' && (stem.empty() || stem.back() == ' ')) continue;
    stem += kept;
  }
  if (stem.size() > kMaxBookFileStem) {
    size_t cut = kMaxBookFileStem;
    while (cut > 0 && (static_cast<unsigned char>(stem[cut]) & 0xC0) == 0x80) --cut;  // not inside a character
    stem.resize(cut);
  }
  while (!stem.empty() && stem.back() == ' ') stem.pop_back();
  if (stem.empty()) stem = "Book";
  if (stem.back() == 'I') stem += '_';
  if (stem.size() >= 4 && platform::NamesEqualNoCase(std::string_view(stem).substr(stem.size() - 4), "_fav")) {
    stem[stem.size() - 4] = ' ';
  }
  return stem;
}

std::u16string Folded(const std::string& name) { return platform::FoldCase(platform::Utf8ToUtf16(name)); }

}  // namespace

bool IsBookFileName(const std::string& name) { return importer::IsImportableBook(name); }

std::string BookTitleName(const std::string& hostPath) { return importer::BookTitleName(hostPath); }

std::string BookDeviceFileName(platform::IFileSystem& device, const std::string& folder,
                               const std::string& titleName, const std::vector<std::string>& planned) {
  for (const ListedTitle& t : ListDeviceTitles(device, folder)) {
    if (SameName(t.name, titleName)) return t.fileName;
  }
  std::vector<platform::FindData> found;
  try {
    found = device.FindFiles(WithSeparator(folder, '\\') + "*");
  } catch (const platform::FileError&) {
    // An empty or unreadable folder takes any name; the copy tells what fails.
  }
  std::set<std::u16string> taken;       // every name in the folder
  std::set<std::u16string> companions;  // the companion names of every file there
  std::vector<std::string> names = planned;
  for (const platform::FindData& f : found) names.push_back(f.name);
  for (const std::string& name : names) {
    taken.insert(Folded(name));
    for (const std::string& c : CompanionFileNames(name)) companions.insert(Folded(c));
  }
  const std::string stem = SafeStem(titleName);
  for (size_t n = 1;; ++n) {
    const std::string name = (n == 1 ? stem : stem + " " + std::to_string(n)) + ".pdb";
    bool free = taken.count(Folded(name)) == 0 && companions.count(Folded(name)) == 0;
    for (const std::string& c : CompanionFileNames(name)) free = free && taken.count(Folded(c)) == 0;
    if (free) return name;
  }
}

void InstallBook(const std::string& hostPath, const std::string& deviceFileName, platform::IFileSystem& device,
                 const std::string& targetFolder, const std::vector<ReplacedTitle>& replaced, IProgress& progress) {
  const std::string bookName = std::filesystem::path(hostPath).filename().string();
  progress.SetStatus(FormatText(kImportingFormat, bookName));
  progress.SetRange(0);
  importer::ImportedTitleFiles made;
  try {
    made = importer::ImportBookFiles(hostPath, {});
  } catch (const importer::ImportError& e) {
    throw BookImportFailure(FormatText(kCannotImportFormat, bookName) + platform::CauseWithoutPath(e.what(), hostPath));
  } catch (const platform::FileError& e) {
    throw BookImportFailure(FormatText(kCannotImportFormat, bookName) + platform::CauseWithoutPath(e.what(), hostPath));
  }
  if (progress.Cancelled()) throw CopyCancelled();
  // The title and its picture file, staged under their device names for the
  // copy that a title file from the desktop takes.
  const bool hasPictures = !made.pictures.empty();
  platform::MemoryFileSystem staged;
  staged.AddFile("\\" + deviceFileName, std::move(made.title));
  if (hasPictures) staged.AddFile("\\" + platform::PictureFilePath(deviceFileName), std::move(made.pictures));
  progress.SetStatus(FormatText(kCopyingFormat, bookName));
  const std::string titleName = platform::Utf16ToUtf8(platform::AnsiToWide(made.name));
  CopyTitleReplacing(staged, "\\", '\\', deviceFileName, titleName, device, targetFolder, replaced, progress);
  // The same title again keeps its favourites, but pictures only the import
  // made: an older import's picture file would describe another book.
  if (!hasPictures) {
    const std::string oldPictures = WithSeparator(targetFolder, '\\') + platform::PictureFilePath(deviceFileName);
    try {
      if (device.Exists(oldPictures)) device.Delete(oldPictures);
    } catch (const platform::FileError&) {
      // Left behind: the new title names no picture in it.
    }
  }
}

}  // namespace quorvel
