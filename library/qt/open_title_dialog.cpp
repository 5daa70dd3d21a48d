/*
 * Lets the user pick a title from the model's list, search the device for more, or cancel. The
 * dialog decides nothing itself: choosing, searching and cancelling are passed to the
 * OpenTitleModel, and EndIfDone then closes the dialog if the model has ended. RunOpenTitleDialog
 * shows it modally, and the caller finds the answer in the model.
 */
#include "library/qt/open_title_dialog.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include "library/library_texts.h"

namespace quorvel {

OpenTitleDialog::OpenTitleDialog(OpenTitleModel& model, QWidget* parent) : QDialog(parent), model_(model) {
  setWindowTitle(kOpenTitleCaption);
  list_ = new QListWidget(this);
  auto* hint = new QLabel(kOpenTitleHint, this);
  QFont small("Arial");
  small.setPointSize(7);
  hint->setFont(small);
  hint->setWordWrap(true);
  // The icon button searches the whole device for title folders.
  auto* search = new QToolButton(this);
  search->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
  search->setFixedSize(26, 26);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  auto* row = new QHBoxLayout;
  row->addWidget(hint, 1);
  row->addWidget(search);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(list_, 1);
  layout->addLayout(row);
  layout->addWidget(buttons);
  connect(search, &QToolButton::clicked, this, [this] { UpdateLibrary(); });
  connect(buttons, &QDialogButtonBox::accepted, this, [this] { accept(); });
  connect(buttons, &QDialogButtonBox::rejected, this, [this] { reject(); });
  // A single tap is already a choice; there is no separate step of selecting first.
  connect(list_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) { ChooseRow(list_->row(item)); });
  connect(list_, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) { ChooseRow(list_->row(item)); });
  Fill();
}

// Rows are added in the order of Items(), because ChooseRow hands the bare row number to the
// model. The first row becomes current, unless the list is empty.
void OpenTitleDialog::Fill() {
  list_->clear();
  for (const OpenTitleItem& item : model_.Items()) {
    list_->addItem(QString::fromStdU16String(item.name));
  }
  if (list_->count() > 0) list_->setCurrentRow(0);
}

void OpenTitleDialog::UpdateLibrary() {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const bool searched = model_.UpdateLibrary();
  // The normal cursor is back before the list is refilled or the dialog closes.
  QApplication::restoreOverrideCursor();
  // Without a search the rows and the current one stay as they were.
  if (searched) Fill();
  EndIfDone();
}

void OpenTitleDialog::ChooseRow(int row) {
  model_.Choose(row);
  EndIfDone();
}

// Escape and the window's close button arrive here too, so they cancel the model just as the
// Cancel button does.
void OpenTitleDialog::reject() {
  model_.Cancel();
  EndIfDone();
}

void OpenTitleDialog::EndIfDone() {
  // Uses done directly, since calling reject here would cancel the model and come straight back.
  switch (model_.End()) {
    case DialogEnd::kOpen: return;
    case DialogEnd::kOk: done(QDialog::Accepted); return;
    default: done(QDialog::Rejected); return;
  }
}

void RunOpenTitleDialog(OpenTitleModel& model, QWidget* parent) {
  if (model.End() != DialogEnd::kOpen) return;
  OpenTitleDialog dialog(model, parent);
  // Like the handheld's dialogs it covers the frame.
  if (parent != nullptr) dialog.setGeometry(parent->geometry());
  dialog.exec();
  // Closed some other way (the application quitting): that cancels.
  if (model.End() == DialogEnd::kOpen) model.Cancel();
}

}  // namespace quorvel
