// CNewFolderDlg, "Create a new folder": the parent folder (read-only,
// control 1011) and the new folder's name (control 1010), OK and Cancel.
// OK closes the dialog only when the acceptance, if one is set, takes the
// name; a refused name stays typed, selected, for the user to mend.
#pragma once

#include <QDialog>
#include <QLineEdit>
#include <functional>
#include <string>

namespace quorvel {

class CNewFolderDlg : public QDialog {
 public:
  CNewFolderDlg(const std::string& parentPath, QWidget* parent = nullptr);
  std::string FolderName() const { return name_->text().toStdString(); }
  QLineEdit* NameEdit() const { return name_; }
  // Called with the name on OK; false keeps the dialog open (it has said why).
  void SetAcceptance(std::function<bool(const std::string&)> accepts) { accepts_ = std::move(accepts); }

  void accept() override;

 private:
  QLineEdit* name_ = nullptr;
  std::function<bool(const std::string&)> accepts_;
};

}  // namespace quorvel
