/*
 * Finds the title files of a device or desktop folder and reads the names the lists show. Both
 * listings go through ListFolder, which passes over companion files and has TitleFileName decide
 * which of the rest are titles. The device listing is then only sorted; the desktop one gains the
 * books and loses what the device already has, so it needs the finished device listing as input.
 * No state is kept between calls.
 */
#include "desktop/title_files.h"

#include <algorithm>

#include "desktop/book_install.h"
#include "library/title_folders.h"
#include "platform/case_fold.h"
#include "platform/code_page.h"
#include "platform/companion_files.h"
#include "platform/device_path_match.h"
#include "titles/byte_order.h"
#include "titles/header_record.h"
#include "titles/pdb_container.h"
#include "titles/title_error.h"

namespace quorvel {

namespace {

// The search resumes behind the inserted text, so a replacement that contains from is not found
// again: "a.pdb" matches at 1 and becomes "a_fav.pdb", and the next search starts at 1 + 8 = 9,
// the end. from must not be empty, as an empty string is found at every position.
void ReplaceAll(std::string& s, const std::string& from, const std::string& to) {
  for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size())) {
    s.replace(at, from.size(), to);
  }
}

bool EndsWithAnyCase(const std::string& name, std::string_view ending) {
  // The size test comes first: for a shorter name the unsigned subtraction would wrap and substr
  // would throw.
  return name.size() >= ending.size() &&
         platform::NamesEqualNoCase(std::string_view(name).substr(name.size() - ending.size()), ending);
}

std::vector<ListedTitle> ListFolder(platform::IFileSystem& fs, const std::string& folder, char sep,
                                    const std::function<void(const std::string&)>& onFile, size_t* notTitles) {
  std::vector<ListedTitle> titles;
  if (notTitles) *notTitles = 0;
  const std::string base = WithSeparator(folder, sep);
  std::vector<platform::FindData> found;
  try {
    found = fs.FindFiles(base + "*.pdb");
  } catch (const platform::FileError&) {
    return titles;
  }
  // Folders go before the companion names are built, or a folder called "upper.pdb" would hide a
  // file "UPPERI.PDB".
  std::erase_if(found, [](const platform::FindData& f) { return f.isDirectory; });
  // The companion names of every file found, folded, to pass over those
  // files whatever their letter case.
  std::vector<std::u16string> companions;
  // A pass of its own, since a companion can come before its title in the listing.
  for (const platform::FindData& f : found) {
    for (const std::string& c : CompanionFileNames(f.name)) companions.push_back(platform::FoldCase(platform::Utf8ToUtf16(c)));
  }
  for (const platform::FindData& f : found) {
    const std::string path = base + f.name;
    if (!IsTitleFilePath(path) || EndsWithAnyCase(f.name, "_fav.pdb")) continue;
    const std::u16string key = platform::FoldCase(platform::Utf8ToUtf16(f.name));
    if (std::find(companions.begin(), companions.end(), key) != companions.end()) continue;
    if (onFile) onFile(f.name);
    std::optional<std::string> name = TitleFileName(fs, path);
    // Tests whether there is a name at all: a title whose name is empty is still listed.
    if (!name) {
      if (notTitles) ++*notTitles;
      continue;
    }
    titles.push_back({path, f.name, std::move(*name), f.size});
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

std::optional<std::string> TitleFileName(platform::IFileSystem& fs, const std::string& path) {
  try {
    auto file = fs.OpenRead(path);
    PdbContainer container;
    container.Read(*file, path, 1);
    const std::vector<uint8_t> start = ReadZeroFilled(*file, container.RecordListEnd(), kHeaderRecordSize);
    const uint16_t word = GetBigEndian16(start.data());
    const size_t length = HeaderRecordLength(FormatIndexFromWord(word));
    if (length == 0) return std::nullopt;
    // Only the format's own length is copied and the rest stays zero, so that bytes following a
    // shorter record in the file are not parsed as part of it.
    HeaderRecordBytes bytes{};
    std::copy(start.begin(), start.begin() + static_cast<long>(length), bytes.begin());
    // Equality passes: with 10 records a first chapter record of 10 is accepted, 11 is not.
    if (FirstChapterRecord(ParseHeaderRecord(bytes)) > container.RecordCount()) return std::nullopt;
    return platform::Utf16ToUtf8(DatabaseName(container.Header()));
  } catch (const platform::FileError&) {
  } catch (const TitleFormatError&) {
  }
  return std::nullopt;
}

// Replaces every occurrence, not just the ending: "a.pdb.pdb" gives "a_fav.pdb_fav.pdb". A name
// with neither spelling, such as "a.Pdb", comes back unchanged.
std::string FavoritesFileName(const std::string& titleFileName) {
  std::string name = titleFileName;
  ReplaceAll(name, ".pdb", "_fav.pdb");
  ReplaceAll(name, ".PDB", "_FAV.PDB");
  return name;
}

std::vector<std::string> CompanionFileNames(const std::string& titleFileName) {
  std::vector<std::string> names;
  for (const std::string& c : {FavoritesFileName(titleFileName), platform::PictureFilePath(titleFileName)}) {
    // An unchanged name is the title itself; if kept, it would make ListFolder hide the title as
    // its own companion.
    if (c != titleFileName) names.push_back(c);
  }
  return names;
}

std::optional<std::string> FindFileAnyCase(platform::IFileSystem& fs, const std::string& folder, char sep,
                                           const std::string& name) {
  const std::string base = WithSeparator(folder, sep);
  std::vector<platform::FindData> found;
  try {
    // Patterns match without regard to case; a name holding * or ? matches
    // more, which the comparison below sorts out.
    found = fs.FindFiles(base + name);
  } catch (const platform::FileError&) {
    return std::nullopt;
  }
  std::optional<std::string> match;
  for (const platform::FindData& f : found) {
    if (f.isDirectory || !platform::NamesEqualNoCase(f.name, name)) continue;
    if (f.name == name) return base + f.name;
    // Only a fallback, since the exact spelling may still follow: with "BIRDS.PDB" listed before
    // "birds.pdb", a search for "birds.pdb" returns the second.
    if (!match) match = base + f.name;
  }
  return match;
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

std::vector<std::string> TitleLabels(const std::vector<ListedTitle>& titles) {
  std::vector<std::u16string> keys;
  for (const ListedTitle& t : titles) keys.push_back(platform::FoldCase(platform::Utf8ToUtf16(t.name)));
  std::vector<std::string> labels;
  for (size_t i = 0; i < titles.size(); ++i) {
    // The count includes the title itself, so 1 means that no other title shares the name.
    const bool shared = std::count(keys.begin(), keys.end(), keys[i]) > 1;
    labels.push_back(shared ? titles[i].name + " (" + titles[i].fileName + ")" : titles[i].name);
  }
  return labels;
}

std::vector<ListedTitle> ListDeviceTitles(platform::IFileSystem& device, const std::string& folder,
                                          const std::function<void(const std::string&)>& onFile,
                                          size_t* notTitles) {
  std::vector<ListedTitle> titles = ListFolder(device, folder, '\\', onFile, notTitles);
  SortTitles(titles);
  return titles;
}

std::vector<ListedTitle> ListDesktopTitles(platform::IFileSystem& desktop, const std::string& folder,
                                           const std::vector<ListedTitle>& onDevice, size_t* notTitles) {
  std::vector<ListedTitle> titles;
  // WithSeparator would turn an empty folder into "/", the root, instead of the current folder.
  const std::string from = folder.empty() ? std::string(".") : folder;
  std::vector<ListedTitle> found = ListFolder(desktop, from, '/', {}, notTitles);
  std::vector<platform::FindData> files;
  try {
    files = desktop.FindFiles(WithSeparator(from, '/') + "*");
  } catch (const platform::FileError&) {
  }
  for (const platform::FindData& f : files) {
    if (f.isDirectory || !IsBookFileName(f.name)) continue;
    const std::string path = WithSeparator(from, '/') + f.name;
    found.push_back({path, f.name, BookTitleName(path), f.size, true});
  }
  for (ListedTitle& t : found) {
    const std::u16string name = platform::Utf8ToUtf16(t.name);
    // Books are held against the device titles too. Desktop entries are not compared with each
    // other, so two of the same name both stay.
    const bool installed = std::any_of(onDevice.begin(), onDevice.end(), [&](const ListedTitle& d) {
      return platform::EqualsFolded(platform::Utf8ToUtf16(d.name), name);
    });
    if (!installed) titles.push_back(std::move(t));
  }
  SortTitles(titles);
  return titles;
}

}  // namespace quorvel
