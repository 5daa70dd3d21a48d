// CAddTitlePathDlg, "Add a New Title Path": the device's folders as a tree
// (control 1009) read from the device only as the user opens them, OK,
// Cancel and "&New Folder..." (1010), which makes a folder inside the
// selected one (CNewFolderDlg). The root item "My Handheld Device" is "\".
//
// Each folder item keeps kNotRead while its children are unread (it then
// holds one empty placeholder child, so it shows an expand button) and
// kRead afterwards; expanding or selecting an item reads it.
#pragma once

#include <QDialog>
#include <QTreeWidget>
#include <string>

#include "platform/files.h"
#include "platform/remote_device.h"
#include "platform/user_interface.h"

namespace quorvel {

class CAddTitlePathDlg : public QDialog {
 public:
  static constexpr int kNotRead = -1;
  static constexpr int kRead = 0;

  // device and ui must outlive the dialog; device.Files() is read.
  CAddTitlePathDlg(platform::IRemoteDevice& device, platform::IUserInterface& ui, QWidget* parent = nullptr);

  // After OK: the chosen folder's device path.
  const std::string& ChosenPath() const { return chosen_; }

  QTreeWidget* Tree() const { return tree_; }
  // The device path of an item.
  static std::string ItemPath(const QTreeWidgetItem* item);
  // "&New Folder...": asks for a name and makes the folder in the selected one.
  void NewFolder();

  void accept() override;

 private:
  void ReadChildren(QTreeWidgetItem* item);
  void ReadIfNeeded(QTreeWidgetItem* item);
  QTreeWidgetItem* AddFolderItem(QTreeWidgetItem* parent, const std::string& name);

  platform::IRemoteDevice& device_;
  platform::IUserInterface& ui_;
  QTreeWidget* tree_ = nullptr;
  std::string chosen_;
};

}  // namespace quorvel
