#include "desktop/title_files.h"

#include <algorithm>

#include "library/title_folders.h"
#include "platform/case_fold.h"
#include "platform/code_page.h"
#include "titles/pdb_container.h"
#include "titles/title_error.h"

namespace quorvel {

namespace {

void ReplaceAll(std::string& s, const std::string& from, const std::string& to) {
  for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size())) {
    s.replace(at, from.size(), to);
  }
}

std::vector<ListedTitle> ListFolder(platform::IFileSystem& fs, const std::string& folder, char sep,
                                    const std::function<void(const std::string&)>& onFile) {
  std::vector<ListedTitle> titles;
  const std::string base = WithSeparator(folder, sep);
  std::vector<platform::FindData> found;
  try {
    found = fs.FindFiles(base + "*.pdb");
  } catch (const platform::FileError&) {
    return titles;
  }
  for (const platform::FindData& f : found) {
    if (f.isDirectory) continue;
    const std::string path = base + f.name;
    if (!IsTitleFilePath(path)) continue;
    if (onFile) onFile(f.name);
    titles.push_back({path, f.name, ReadTitleName(fs, path), f.size});
  }
  return titles;
}

}  // namespace

std::string ReadTitleName(platform::IFileSystem& fs, const std::string& path) {
  try {
    auto file = fs.OpenRead(path);
    const DatabaseHeader header = ReadDatabaseHeader(*file, path);
    return platform::Utf16ToUtf8(DatabaseName(header));
  } catch (const platform::FileError&) {
  } catch (const TitleFormatError&) {
  }
  return std::string();
}

std::string FavoritesFileName(const std::string& titleFileName) {
  std::string name = titleFileName;
  ReplaceAll(name, ".pdb", "_fav.pdb");
  ReplaceAll(name, ".PDB", "_FAV.PDB");
  return name;
}

std::string WithSeparator(const std::string& folder, char sep) {
  if (!folder.empty() && folder.back() == sep) return folder;
  return folder + sep;
}

void SortTitles(std::vector<ListedTitle>& titles) {
  std::stable_sort(titles.begin(), titles.end(), [](const ListedTitle& a, const ListedTitle& b) {
    const int c = platform::CompareFolded(platform::Utf8ToUtf16(a.name), platform::Utf8ToUtf16(b.name));
    return c != 0 ? c < 0 : a.path < b.path;
  });
}

std::vector<ListedTitle> ListDeviceTitles(platform::IFileSystem& device, const std::string& folder,
                                          const std::function<void(const std::string&)>& onFile) {
  std::vector<ListedTitle> titles = ListFolder(device, folder, '\\', onFile);
  SortTitles(titles);
  return titles;
}

std::vector<ListedTitle> ListDesktopTitles(platform::IFileSystem& desktop, const std::string& folder,
                                           const std::vector<ListedTitle>& onDevice) {
  std::vector<ListedTitle> titles;
  for (ListedTitle& t : ListFolder(desktop, folder.empty() ? std::string(".") : folder, '/', {})) {
    const std::u16string name = platform::Utf8ToUtf16(t.name);
    const bool installed = std::any_of(onDevice.begin(), onDevice.end(), [&](const ListedTitle& d) {
      return platform::EqualsFolded(platform::Utf8ToUtf16(d.name), name);
    });
    if (!installed) titles.push_back(std::move(t));
  }
  SortTitles(titles);
  return titles;
}

}  // namespace quorvel
