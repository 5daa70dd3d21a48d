// Installing a book of another kind (EPUB, HTML or plain text, as
// import/ reads them) on the device: the book is imported into a title in
// memory, and that title with its picture file is copied into the device
// folder as a title file from the desktop is (CopyTitleReplacing: written
// beside the target, put in place only when complete, replacing what that
// copy replaces). A book that cannot be imported leaves the device as it was.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include "desktop/progress.h"
#include "desktop/replaced_titles.h"
#include "platform/files.h"

namespace quorvel {

// Whether a desktop file is such a book, by its name (.epub, .html, .htm,
// .xhtml, .txt in any letter case).
bool IsBookFileName(const std::string& name);

// The name (UTF-8) of the title the book at hostPath becomes, read without
// importing the whole book (importer::BookTitleName).
std::string BookTitleName(const std::string& hostPath);

// The file name in the device folder `folder` for the title titleName
// imported from a book. The file of a title of that name (without regard
// to case) the folder holds already: the same title again, which the
// install replaces. Else the title name made a safe file name: the
// characters the device refuses in names (\ / : * ? " < > |), control
// characters and dots (the picture file's name replaces every dot) become
// spaces, runs of spaces one, at most 48 bytes, "Book" when nothing is
// left, an "_" after a final "I" (the library takes "...I.pdb" for a
// picture file) or in place of the "_" of a final "_fav"; then made unique
// with " 2", " 3", ...: neither the name nor its companion files' names
// are taken in the folder (in any letter case), nor is the name a
// companion file name of a file there. planned: file names that other
// titles of the same copy take in the folder, counted as taken.
std::string BookDeviceFileName(platform::IFileSystem& device, const std::string& folder,
                               const std::string& titleName, const std::vector<std::string>& planned = {});

// A book that could not be imported; what() names the book and the reason.
class BookImportFailure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Imports the book at hostPath (status "Importing NAME") and copies the
// title into targetFolder as deviceFileName with CopyTitleReplacing, which
// removes `replaced` as it does for a title file; a title without pictures
// then removes the picture file of the title it replaced at that name. Throws BookImportFailure
// (the device unchanged), CopyCancelled (when progress said so; unchanged
// too) or platform::FileError.
void InstallBook(const std::string& hostPath, const std::string& deviceFileName, platform::IFileSystem& device,
                 const std::string& targetFolder, const std::vector<ReplacedTitle>& replaced, IProgress& progress);

}  // namespace quorvel
