/*
 * Runs the list of titles as a modal dialog over a model that holds the outcome. Clicks, keys and
 * buttons act on the model first, and the window closes only once the model reports an end, so
 * RunOpenTitleDialog's caller reads the result from the model.
 */
#include "apps/reader/open_title_dialog.h"

#include <QDialogButtonBox>
#include <QVBoxLayout>

namespace quorvel {

OpenTitleDialog::OpenTitleDialog(OpenTitleModel& model, QWidget* parent) : QDialog(parent), model_(model) {
  setWindowTitle(kOpenTitleCaption);
  list_ = new QListWidget(this);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(list_, 1);
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, [this] { accept(); });
  connect(buttons, &QDialogButtonBox::rejected, this, [this] { reject(); });
  connect(list_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) { ChooseRow(list_->row(item)); });
  connect(list_, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) { ChooseRow(list_->row(item)); });
  Fill();
}

void OpenTitleDialog::Fill() {
  list_->clear();
  for (const OpenTitleItem& item : model_.Items()) {
    list_->addItem(QString::fromStdU16String(item.name));
  }
  if (list_->count() > 0) list_->setCurrentRow(0);
}

// A choice need not end the dialog: if the model still reports kOpen after Choose, the list stays
// up.
void OpenTitleDialog::ChooseRow(int row) {
  model_.Choose(row);
  EndIfDone();
}

// Escape and the window's close button arrive here too through QDialog, so they cancel the model
// just as the Cancel button does.
void OpenTitleDialog::reject() {
  model_.Cancel();
  EndIfDone();
}

void OpenTitleDialog::EndIfDone() {
  switch (model_.End()) {
    case DialogEnd::kOpen: return;
    case DialogEnd::kOk: done(QDialog::Accepted); return;
    default: done(QDialog::Rejected); return;
  }
}

void RunOpenTitleDialog(OpenTitleModel& model, QWidget* parent) {
  // A model that has already ended shows no dialog, and its result stands.
  if (model.End() != DialogEnd::kOpen) return;
  OpenTitleDialog dialog(model, parent);
  // Like the handheld's dialogs it covers the frame.
  if (parent != nullptr) dialog.setGeometry(parent->geometry());
  dialog.exec();
  // Closed some other way (the application quitting): that cancels.
  if (model.End() == DialogEnd::kOpen) model.Cancel();
}

}  // namespace quorvel
