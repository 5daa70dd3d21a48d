// Title files as the desktop manager lists and moves them: the title name
// in a file's header, a title's companion files, and the titles of a
// device or desktop folder.
//
// A title's favourites file is its name with "_fav.pdb" in place of ".pdb"
// (".PDB" gives "_FAV.PDB"), its picture file its name with every "."
// replaced by "I.". Files with those endings are not titles and are never
// listed (library/title_folders.h, as the reader's library hides them).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/files.h"

namespace quorvel {

// The title name in a file's database header: its first 32 bytes up to a
// zero byte (all 32 when there is none), through the device code page, as
// UTF-8. Empty when the file cannot be opened or is shorter than a header.
std::string ReadTitleName(platform::IFileSystem& fs, const std::string& path);

// The favourites file of a title's bare file name (its picture file is
// platform::PictureFilePath).
std::string FavoritesFileName(const std::string& titleFileName);

// folder with sep appended unless it already ends in it.
std::string WithSeparator(const std::string& folder, char sep);

// One listed title.
struct ListedTitle {
  std::string path;      // full path: a device path, or a host path on the desktop side
  std::string fileName;  // bare file name
  std::string name;      // the title name (empty when the file cannot be read)
  uint64_t size = 0;     // bytes, as the listing gave it
};

// Sorts titles as the lists show them: by name without regard to case,
// then by path.
void SortTitles(std::vector<ListedTitle>& titles);

// The titles in a device folder (its "*.pdb" files, companion files left
// out), sorted. onFile, when set, is called with each file name before its
// header is read. A folder that cannot be listed gives none.
std::vector<ListedTitle> ListDeviceTitles(platform::IFileSystem& device, const std::string& folder,
                                          const std::function<void(const std::string&)>& onFile = {});

// The titles in a desktop folder (host path) that the device does not
// have: a file whose title name equals, without regard to case, the name
// of one of onDevice is left out. Sorted; none when the folder cannot be
// listed.
std::vector<ListedTitle> ListDesktopTitles(platform::IFileSystem& desktop, const std::string& folder,
                                           const std::vector<ListedTitle>& onDevice);

}  // namespace quorvel
