/*
 * Lays out the form for a new folder's name and lets a check supplied by the caller decide, on OK,
 * whether the dialog may close.
 */
#include "desktop/qt/new_folder_dlg.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QVBoxLayout>

namespace quorvel {

CNewFolderDlg::CNewFolderDlg(const std::string& parentPath, QWidget* parent) : QDialog(parent) {
  setWindowTitle("Create a new folder");
  auto* layout = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  auto* parentEdit = new QLineEdit(QString::fromStdString(parentPath), this);
  parentEdit->setObjectName("parentPath");
  parentEdit->setReadOnly(true);
  form->addRow("Create Folder In:", parentEdit);
  name_ = new QLineEdit(this);
  name_->setObjectName("folderName");
  form->addRow("Folder &Name:", name_);
  layout->addLayout(form);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  // accept is virtual, so this reaches the override below and its check.
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
  name_->setFocus();
}

void CNewFolderDlg::accept() {
  // Without a check, OK closes the dialog with whatever was typed, even nothing. With one, it runs
  // again on each OK until it takes the name.
  if (accepts_ && !accepts_(FolderName())) {
    name_->setFocus();
    name_->selectAll();
    return;
  }
  QDialog::accept();
}

}  // namespace quorvel
