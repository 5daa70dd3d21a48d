// CTitleManagerDlg, "Manage Quorvel Reader Titles": Shelvane's window. It
// shows a TitleManager's state (the desktop folder and its titles, the
// device folder drop-down and the device's titles, the progress bar and
// the status line) and forwards the menu, tool bar and buttons to it:
// Copy To Device, Remove from Device, Add New Title Path (through
// CAddTitlePathDlg), Remove Title Path, Backup, Restore, Browse, About and
// Exit. Copy and Remove are enabled only while their list has a selection,
// Remove Title Path only while the device has a title path.
//
// A copy runs on a thread of its own: the window keeps painting, shows the
// progress a few times a second and offers Cancel; everything else in it
// is disabled until the copy ends, and closing it asks the copy to stop.
// Enter in the desktop folder box reloads the lists (no button of the
// window is a default one); answering No to a question changes nothing
// shown, the selections included.
#pragma once

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <functional>
#include <memory>
#include <string>

#include "desktop/progress.h"
#include "desktop/title_manager.h"
#include "platform/user_interface.h"

namespace quorvel {

class CWaitDlg;

class CTitleManagerDlg : public QDialog {
 public:
  // The manager's progress goes to this window (see Progress()). wait, when
  // given, names each device file while the lists are first loaded and is
  // destroyed (deleteLater) when they are.
  CTitleManagerDlg(std::function<std::unique_ptr<TitleManager>(IProgress&)> makeManager,
                   platform::IUserInterface& ui, CWaitDlg* wait = nullptr, QWidget* parent = nullptr);
  ~CTitleManagerDlg() override;

  TitleManager& Manager() const { return *manager_; }

  // The commands, as the menu, tool bar and buttons run them.
  void CopyToDevice();
  void RemoveFromDevice();
  void AddTitlePath();
  void RemoveTitlePath();
  void Backup();
  void Restore();
  void Browse();
  void About();

  // Shows the manager's lists, folders and command states again.
  void Refresh();

  QLineEdit* DesktopFolderEdit() const { return desktopFolder_; }
  QListWidget* DesktopList() const { return desktopList_; }
  QListWidget* DeviceList() const { return deviceList_; }
  QComboBox* DeviceFolders() const { return deviceFolders_; }
  QProgressBar* ProgressBar() const { return progress_; }
  QLabel* StatusLine() const { return status_; }
  QAction* CopyAction() const { return copyAction_; }
  QAction* RemoveAction() const { return removeAction_; }
  QAction* RemoveTitlePathAction() const { return removeTitlePathAction_; }
  QPushButton* CancelButton() const { return cancel_; }
  // Whether a copy is running.
  bool IsCopying() const { return copying_; }

  // Closing the window while a copy runs asks it to stop instead.
  void reject() override;

 private:
  class BarProgress;
  class CopyProgress;
  void UpdateCommands();
  // Runs the manager's RunCopy on a thread of its own while this thread
  // goes on painting; returns its outcome (rethrows what it threw).
  CopyOutcome CopyOnWorker(const std::vector<CopyJob>& jobs);
  void SetBusy(bool busy);
  // Refresh, but only when the manager reloaded its lists since generation.
  void RefreshIfReloaded(uint64_t generation);
  std::vector<size_t> Selected(QListWidget* list) const;
  void FillList(QListWidget* list, const std::vector<ListedTitle>& titles);

  platform::IUserInterface& ui_;
  std::unique_ptr<BarProgress> barProgress_;
  std::unique_ptr<TitleManager> manager_;
  QLineEdit* desktopFolder_ = nullptr;
  QListWidget* desktopList_ = nullptr;
  QListWidget* deviceList_ = nullptr;
  QComboBox* deviceFolders_ = nullptr;
  QProgressBar* progress_ = nullptr;
  QLabel* status_ = nullptr;
  QAction* copyAction_ = nullptr;
  QAction* removeAction_ = nullptr;
  QAction* removeTitlePathAction_ = nullptr;
  QWidget* menus_ = nullptr;
  QWidget* tools_ = nullptr;
  QWidget* notes_ = nullptr;
  QPushButton* browse_ = nullptr;
  QPushButton* cancel_ = nullptr;
  std::unique_ptr<CopyProgress> copyProgress_;
  bool copying_ = false;
  bool filling_ = false;
};

}  // namespace quorvel
