#include "apps/reader/reader_dialogs.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QMessageBox>
#include <QVBoxLayout>

#include "library/qt/open_title_dialog.h"
#include "library/qt/title_properties_dialog.h"

namespace quorvel {

void ReaderDialogs::RunOpenTitle(OpenTitleModel& model) { RunOpenTitleDialog(model, parent_.data()); }

void ReaderDialogs::RunTitleProperties(TitlePropertiesModel& model) {
  RunTitlePropertiesDialog(model, parent_.data());
}

void ReaderDialogs::RunPathPicker(PathPickerModel& model) {
  NotAvailableYet();
  if (model.End() == DialogEnd::kOpen) model.Cancel();
}

void ReaderDialogs::NotAvailableYet() {
  QMessageBox::information(parent_.data(), kReaderCaption, kNotAvailableYetText);
}

NavigatorChoice ReaderDialogs::RunNavigator(int /*titleIndex*/, const std::u16string& selection) {
  // Until the Index navigator is built, it goes on with the chapter shown.
  NavigatorChoice choice;
  choice.ok = true;
  choice.selection = selection;
  choice.chapter = frame_ != nullptr ? frame_->Chapter() : 0;
  return choice;
}

void ReaderDialogs::RunAbout() {
  QDialog dialog(parent_.data());
  dialog.setWindowTitle(kAboutCaption);
  auto* layout = new QVBoxLayout(&dialog);
  layout->addWidget(new QLabel(kAboutProductLine));
  layout->addWidget(new QLabel(kAboutVersionLine));
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, &dialog);
  layout->addWidget(buttons);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  dialog.exec();
}

}  // namespace quorvel
