#include "apps/reader/reader_dialogs.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QMessageBox>
#include <QVBoxLayout>

#include "library/qt/open_title_dialog.h"
#include "library/qt/title_properties_dialog.h"
#include "view/qt/about_dialog.h"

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

void ReaderDialogs::RunAbout() { RunAboutDialog(parent_.data()); }

}  // namespace quorvel
