// Shelvane's fixed texts, exactly as the user sees them, with their string
// table numbers where they have one. Texts with %s are printf formats.
#pragma once

#include <string>

namespace quorvel {

// The caption of the window and of its message boxes.
inline constexpr char kManagerCaption[] = "Manage Quorvel Reader Titles";
inline constexpr char kWaitCaption[] = "Please Wait...";
inline constexpr char kWaitText[] = "One  moment while your CE device is being queried.";
inline constexpr char kConnectingText[] = "Connecting to your device";

inline constexpr char kAboutMenuText[] = "&About Shelvane...";              // 101
inline constexpr char kCannotConnect[] = "Cannot initialize a connection to the CE device.";  // 102
inline constexpr char kChooseDevice[] =
    "Choose the device folder with --device DIR or the QUORVEL_DEVICE environment variable.";
inline constexpr char kCannotCopy[] =
    "Cannot copy %s to your device.  You may be out of memory on your device.";  // 103
inline constexpr char kCannotRemove[] = "Cannot remove %s from your device.";     // 104
inline constexpr char kLoadingTitles[] = "Loading installed titles...";           // 105
inline constexpr char kRemoveTitlesQuestion[] = "Remove the selected titles from your device?";  // 106
inline constexpr char kAddTitlesQuestion[] = "Add the selected titles to your device?";          // 107
inline constexpr char kHandheldRoot[] = "My Handheld Device";                     // 108
inline constexpr char kCannotCreateFolder[] = "Cannot create the specified folder.";  // 109
inline constexpr char kOnlyTitlePath[] =
    "You cannot delete the only title path on the device.  If you wish to delete this path then first "
    "create another path using the \"Add New Title Path\" menu option and then you can delete this path.";  // 110
// The same refusal on the command line, which names its own command.
inline constexpr char kOnlyTitlePathCommand[] =
    "You cannot delete the only title path on the device.  If you wish to delete this path then first "
    "add another path with \"Shelvane folder add DEVICEPATH\" and then you can delete this path.";
inline constexpr char kNoTitlePath[] = "The device has no title path to remove.";
inline constexpr char kRemovePathQuestion[] = "Delete the title path %s and all of its titles from the device?";  // 111
inline constexpr char kPathAlreadyAdded[] = "This path already is added to the titles list.";  // 112
inline constexpr char kCopyTip[] = "Copy Titles To Device";        // 32772
inline constexpr char kRemoveTip[] = "Remove title from device";   // 32773

inline constexpr char kCopyingFormat[] = "Copying %s";
// A book of another kind (EPUB, HTML, text) becoming a title on its way.
inline constexpr char kImportingFormat[] = "Importing %s";
// Followed by the reason.
inline constexpr char kCannotImportFormat[] = "Cannot import %s: ";
inline constexpr char kCopyCancelled[] = "Copy cancelled: the title being copied was not put on the device.";
inline constexpr char kCancelCopy[] = "Cancel";
inline constexpr char kRemovingFormat[] = "Removing %s";
inline constexpr char kBrowseTitle[] = "Select the folder that contains Quorvel Reader Titles";
inline constexpr char kAboutCaption[] = "About Shelvane";
inline constexpr char kAboutVersion[] = "Shelvane Version 1.2";

// The title folder list keeps a folder only up to this many characters;
// the device's settings store reads longer ones back as nothing.
inline constexpr char kPathTooLong[] =
    "This path is too long to be a title path: a title path has at most 127 characters.";
inline constexpr char kBadFolderName[] =
    "A folder name cannot hold \\, /, .. or control characters and has at most 255 characters.";

// Backup and restore.
inline constexpr char kCannotInitAnnotations[] = "Cannot initialize Annotations";
inline constexpr char kCannotInitBookmarks[] = "Cannot initialize Bookmarks";
inline constexpr char kSavingAnnotations[] = "Saving annotations to backup file.";
inline constexpr char kSavingBookmarks[] = "Saving bookmarks to backup file.";
inline constexpr char kCannotOpenAnnotationFile[] = "Cannot open the annotation file.";
inline constexpr char kCannotOpenBookmarkFile[] = "Cannot open the bookmark file.";
inline constexpr char kClearAnnotationsQuestion[] =
    "Do you wish to clear the annotation database on your device before restoring annotations from the "
    "backup file?";
inline constexpr char kClearBookmarksQuestion[] =
    "Do you wish to clear the bookmark database on your device before restoring bookmarks from the backup "
    "file?";
inline constexpr char kCannotDeleteRecords[] = "Cannot delete the records.";
inline constexpr char kRestoringAnnotations[] = "Restoring annotations from backup file.";
inline constexpr char kRestoringBookmarks[] = "Restoring bookmarks from backup file.";

inline constexpr char kAnnotationsBackupFile[] = "Annotations.bak";
inline constexpr char kBookmarksBackupFile[] = "Bookmarks.bak";

// The platform's flag that makes the second button the default one.
inline constexpr unsigned kMbDefaultSecond = 0x100;

// The message shown when the device folder cannot be opened: message 102,
// why (the device's one-line reason, naming the folder it looked for) and
// how to choose another.
inline std::string CannotConnectMessage(const std::string& why) {
  std::string text = kCannotConnect;
  if (!why.empty()) text.replace(text.size() - 1, 1, ": " + why + ".");
  return text + "\n" + kChooseDevice;
}

// The status line's count of listed folders' "*.pdb" files that are not
// titles ("2 files are not titles"); empty for none.
inline std::string NotTitlesText(size_t count) {
  if (count == 0) return std::string();
  if (count == 1) return "1 file is not a title";
  return std::to_string(count) + " files are not titles";
}

}  // namespace quorvel
