// What the window "Manage Quorvel Reader Titles" shows and does, without
// the window: the device folder drop-down, the desktop folder, the two
// title lists, copying and removing titles, adding and removing title
// folders, Backup and Restore. CTitleManagerDlg shows this state and
// forwards its commands here; the command line runs the same calls.
//
// Questions and messages go through the user interface (its answers decide
// what happens, so a caller that asks nothing answers Yes itself), status
// and progress through progress. The device must be connected and stay so
// while the manager lives. One thread; every call blocks.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "desktop/notes_backup.h"
#include "desktop/progress.h"
#include "desktop/title_copy.h"
#include "desktop/title_files.h"
#include "desktop/title_path_list.h"
#include "notes/notes_context.h"
#include "platform/remote_device.h"
#include "platform/user_interface.h"

namespace quorvel {

class TitleManager {
 public:
  // desktop: the desktop side's host file system.
  // desktopFolder: the folder of the desktop list (empty: the current one).
  TitleManager(platform::IRemoteDevice& device, platform::IFileSystem& desktop, platform::IUserInterface& ui,
               IProgress& progress, std::string desktopFolder);
  ~TitleManager();

  // ---- The device folder drop-down ----
  // Reads the title folders again; entry 0 is selected (none: -1).
  void FillFolders();
  const std::vector<TitlePathEntry>& Folders() const { return folders_; }
  int SelectedFolder() const { return selected_; }
  // Selects entry index (out of range: nothing) and reloads the lists.
  void SelectFolder(int index);
  // The device folder the device list shows; empty when there is none.
  std::string SelectedDeviceFolder() const;
  // The entry whose folder equals path without regard to case; -1 if none.
  int FindFolder(const std::string& path) const;

  // ---- The lists ----
  // Reloads both lists; onDeviceFile is told each device file's name as
  // it is read (the wait window shows it).
  void LoadTitleLists(const std::function<void(const std::string&)>& onDeviceFile = {});
  const std::vector<ListedTitle>& DesktopTitles() const { return desktopTitles_; }
  const std::vector<ListedTitle>& DeviceTitles() const { return deviceTitles_; }

  const std::string& DesktopFolder() const { return desktopFolder_; }
  // Makes folder the desktop folder and reloads the lists when it differs
  // from the current one without regard to case (the edit box losing the
  // focus); returns whether it did.
  bool ChangeDesktopFolder(const std::string& folder);
  // Makes folder the desktop folder and reloads (Browse...).
  void SetDesktopFolder(const std::string& folder);

  // ---- Commands ----
  // Copy To Device: the desktop entries at the indexes given (in that
  // order), after question 107. Stops at the first failure with message
  // 103. Returns false when nothing was asked or a copy failed.
  bool CopyToDevice(const std::vector<size_t>& selected);
  // Remove from Device: the device entries at the indexes given, after
  // question 106; stops at the first failure with message 104.
  bool RemoveFromDevice(const std::vector<size_t>& selected);
  // Add New Title Path with the folder the picker chose.
  bool AddTitlePath(const std::string& folder);
  // Remove Title Path: the selected entry, after question 111, with the
  // titles in that folder (unless another entry still lists the folder).
  bool RemoveTitlePath();
  // Backup and Restore (desktop/notes_backup.h) in the desktop folder: each
  // message of the result shown once, the question of clearing a database
  // asked with No as its default, and the summary ("Backed up 12
  // annotations and 5 bookmarks to ...") left in the status line.
  NotesTransferResult Backup();
  NotesTransferResult Restore();

  // The reason of the last failed copy or removal (a file error's text).
  const std::string& LastError() const { return lastError_; }

  platform::IRemoteDevice& Device() const { return device_; }

 private:
  void Message(const std::string& text, unsigned flags);
  void Report(const NotesTransferResult& result, const std::string& summary);

  platform::IRemoteDevice& device_;
  platform::IFileSystem& desktop_;
  platform::IUserInterface& ui_;
  IProgress& progress_;
  std::unique_ptr<NotesContext> notes_;
  std::string desktopFolder_;
  std::vector<TitlePathEntry> folders_;
  int selected_ = -1;
  std::vector<ListedTitle> desktopTitles_;
  std::vector<ListedTitle> deviceTitles_;
  std::string lastError_;
};

// printf's "%s" in format replaced by text.
std::string FormatText(const char* format, const std::string& text);

}  // namespace quorvel
