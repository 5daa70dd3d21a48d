// What the window "Manage Quorvel Reader Titles" shows and does, without
// the window: the device folder drop-down, the desktop folder, the two
// title lists, copying and removing titles, adding and removing title
// folders, Backup and Restore. CTitleManagerDlg shows this state and
// forwards its commands here; the command line runs the same calls.
//
// Questions and messages go through the user interface (its answers decide
// what happens, so a caller that asks nothing answers Yes itself), status
// and progress through progress. The device must be connected and stay so
// while the manager lives. One thread; every call blocks, except that a
// copy's middle step (RunCopy) may run on another thread while the
// manager is otherwise left alone.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "desktop/notes_backup.h"
#include "desktop/progress.h"
#include "desktop/replaced_titles.h"
#include "desktop/title_copy.h"
#include "desktop/title_files.h"
#include "desktop/title_path_list.h"
#include "notes/notes_context.h"
#include "platform/remote_device.h"
#include "platform/user_interface.h"

namespace quorvel {

// One title of a planned copy and the device files it replaces.
struct CopyJob {
  ListedTitle title;
  std::string deviceFileName;  // its file name on the device (a book's: BookDeviceFileName)
  std::vector<ReplacedTitle> replaced;
};

// How a copy ended.
struct CopyOutcome {
  size_t copied = 0;       // titles put on the device
  bool cancelled = false;  // stopped by the user; the title being copied is not on the device
  std::string failedFile;  // the title's file name when a copy failed
  std::string error;       // and the reason (a file error's text, or the failed import's message)
  bool importFailed = false;  // a book could not be imported: error is the message shown
};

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
  // The number of "*.pdb" files the lists passed over as not titles, and
  // the status line's words for it (empty for none).
  size_t NotTitles() const { return notTitles_; }
  // Counts the reloads of the lists: a window shows them again only when
  // this changed.
  uint64_t ListGeneration() const { return listGeneration_; }

  // Makes folder the desktop folder and reloads the lists when its text
  // differs from the current one (the edit box losing the focus): host
  // paths compare exactly, "/tmp/DESK" is not "/tmp/desk". Returns whether
  // it did.
  bool ChangeDesktopFolder(const std::string& folder);
  // Makes folder the desktop folder and reloads (Browse...).
  void SetDesktopFolder(const std::string& folder);

  // ---- Commands ----
  // Copy To Device: the desktop entries at the indexes given (in that
  // order), after question 107; PlanCopy, RunCopy on the manager's
  // progress, FinishCopy. Returns false when nothing was copied or a copy
  // failed.
  bool CopyToDevice(const std::vector<size_t>& selected);
  // Copy's first step: question 107, then, for each title that would
  // replace a file holding another title, the question naming both
  // (default No; No leaves that title out). A book of another kind gets
  // its device file name here (BookDeviceFileName). Empty when nothing is
  // to be copied; nothing changes.
  std::vector<CopyJob> PlanCopy(const std::vector<size_t>& selected);
  // Copy's second step: copies the jobs in order (CopyTitleReplacing; a
  // book is imported first, InstallBook), stopping at the first failure or
  // when progress says Cancelled. Asks nothing and touches only the
  // device's and the desktop's files.
  CopyOutcome RunCopy(const std::vector<CopyJob>& jobs, IProgress& progress);
  // Copy's last step: message 103 for a failure followed by its reason on
  // a line of its own (for a book that could not be imported, the import's
  // message), the status line for a
  // cancelled copy, and the lists reloaded. Returns whether all went well.
  bool FinishCopy(const CopyOutcome& outcome);
  // Remove from Device: the device entries at the indexes given, after
  // question 106; stops at the first failure with message 104 and, on a
  // line of its own, its reason.
  bool RemoveFromDevice(const std::vector<size_t>& selected);
  // Add New Title Path with the folder the picker chose.
  bool AddTitlePath(const std::string& folder);
  // Remove Title Path: the selected entry, after question 111 (which names
  // it), with the titles in that folder (unless another entry still lists
  // the folder). Refused with a message when the device has no title path
  // or only one. The list is read again after the question: the entry
  // removed is the folder asked about wherever it is listed now, and none
  // when another program took it out meanwhile (a message says so); after
  // a Yes the drop-down and the lists are loaded again.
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
  size_t notTitles_ = 0;
  uint64_t listGeneration_ = 0;
  std::string lastError_;
};

// printf's "%s" in format replaced by text.
std::string FormatText(const char* format, const std::string& text);

}  // namespace quorvel
