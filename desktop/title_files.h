// Title files as the desktop manager lists and moves them: the title name
// in a file's header, a title's companion files, and the titles of a
// device or desktop folder.
//
// A title's favourites file is its name with "_fav.pdb" in place of ".pdb"
// (".PDB" gives "_FAV.PDB"), its picture file its name with every "."
// replaced by "I.". Companion files are never listed: those the reader's
// library hides (library/title_folders.h), a file whose name ends in
// "_fav.pdb" in any letter case, and a file whose name is, in any letter
// case, the favourites or picture file name of another "*.pdb" file of the
// folder ("UPPERI.PDB" beside "upper.pdb"). Of the other "*.pdb" files only
// those that read as a title (TitleFileName) are listed; the rest are
// counted as not titles.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/files.h"

namespace quorvel {

// The title name in a file's database header: its first 32 bytes up to a
// zero byte (all 32 when there is none), through the device code page, as
// UTF-8. Empty when the file cannot be opened or is shorter than a header.
std::string ReadTitleName(platform::IFileSystem& fs, const std::string& path);

// The title name of the file at path when it reads as a title: a record
// database whose record list lies within the file in ascending order,
// followed by a header record of one of the title formats whose chapters
// start within the records. nullopt for any other file, and when the file
// cannot be read.
std::optional<std::string> TitleFileName(platform::IFileSystem& fs, const std::string& path);

// The favourites file of a title's bare file name (its picture file is
// platform::PictureFilePath).
std::string FavoritesFileName(const std::string& titleFileName);

// The bare names of the companion files of a title's bare file name that
// differ from it: the favourites file, then the picture file.
std::vector<std::string> CompanionFileNames(const std::string& titleFileName);

// The file in folder (joined with sep) whose bare name is name in any
// letter case (the one spelt exactly so when there are several); nullopt
// when there is none.
std::optional<std::string> FindFileAnyCase(platform::IFileSystem& fs, const std::string& folder, char sep,
                                           const std::string& name);

// folder with sep appended unless it already ends in it.
std::string WithSeparator(const std::string& folder, char sep);

// One listed title.
struct ListedTitle {
  std::string path;      // full path: a device path, or a host path on the desktop side
  std::string fileName;  // bare file name
  std::string name;      // the title name
  uint64_t size = 0;     // bytes, as the listing gave it
  bool book = false;     // a desktop book of another kind (EPUB, HTML, text): imported when copied
};

// Sorts titles as the lists show them: by name without regard to case,
// then by path.
void SortTitles(std::vector<ListedTitle>& titles);

// The text each title is shown with: its name, followed by its file name in
// brackets ("Birds (b2.pdb)") when another of titles has the same name
// without regard to case.
std::vector<std::string> TitleLabels(const std::vector<ListedTitle>& titles);

// The titles in a device folder (its "*.pdb" files that are titles),
// sorted. onFile, when set, is called with each file name before its
// header is read; notTitles, when set, receives the number of "*.pdb" files
// that are neither titles nor companion files. A folder that cannot be
// listed gives none.
std::vector<ListedTitle> ListDeviceTitles(platform::IFileSystem& device, const std::string& folder,
                                          const std::function<void(const std::string&)>& onFile = {},
                                          size_t* notTitles = nullptr);

// The titles in a desktop folder (host path) that the device does not
// have, and the books of other kinds there (desktop/book_install.h) by
// the names of the titles they become: one whose title name equals,
// without regard to case, the name of one of onDevice is left out. Sorted;
// none when the folder cannot be listed. notTitles as for ListDeviceTitles
// (books are not counted).
std::vector<ListedTitle> ListDesktopTitles(platform::IFileSystem& desktop, const std::string& folder,
                                           const std::vector<ListedTitle>& onDevice, size_t* notTitles = nullptr);

}  // namespace quorvel
