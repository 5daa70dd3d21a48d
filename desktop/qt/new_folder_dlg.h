// CNewFolderDlg, "Create a new folder": the parent folder (read-only,
// control 1011) and the new folder's name (control 1010), OK and Cancel.
#pragma once

#include <QDialog>
#include <QLineEdit>
#include <string>

namespace quorvel {

class CNewFolderDlg : public QDialog {
 public:
  CNewFolderDlg(const std::string& parentPath, QWidget* parent = nullptr);
  std::string FolderName() const { return name_->text().toStdString(); }
  QLineEdit* NameEdit() const { return name_; }

 private:
  QLineEdit* name_ = nullptr;
};

}  // namespace quorvel
