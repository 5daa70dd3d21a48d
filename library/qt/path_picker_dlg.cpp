/*
 * Offers the model's folders in a list and reports the pick to a PathPickerModel. OK, Enter and a
 * double click all go through accept, and Cancel, Escape and closing through reject. Each tells
 * the model and then closes the dialog only if the model has ended. RunPathPickerDialog shows
 * nothing when the model says no question is needed.
 */
#include "library/qt/path_picker_dlg.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QVBoxLayout>

#include "platform/qt/entry_guard.h"

namespace quorvel {

CPathPickerDlg::CPathPickerDlg(PathPickerModel& model, QWidget* parent) : QDialog(parent), model_(model) {
  setWindowTitle(kPathPickerCaption);
  list_ = new QListWidget(this);
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  // The row number is handed to the model as the entry's index, so the rows must keep the order of
  // Entries().
  list_->setSortingEnabled(false);
  // Long folder names scroll sideways instead of being cut.
  list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  list_->setTextElideMode(Qt::ElideNone);
  for (const std::u16string& folder : model_.Entries()) list_->addItem(QString::fromStdU16String(folder));
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel("Store the title in:", this));
  layout->addWidget(list_, 1);
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, platform::Guarded([this] { accept(); }));
  connect(buttons, &QDialogButtonBox::rejected, this, platform::Guarded([this] { reject(); }));
  connect(list_, &QListWidget::itemActivated, this, platform::Guarded([this] { accept(); }));
}

void CPathPickerDlg::accept() {
  platform::Guard([&] {
    const QList<QListWidgetItem*> selected = list_->selectedItems();
    // With nothing selected the model gets -1 and decides what that means; if it stays open, so
    // does the dialog.
    model_.Ok(selected.isEmpty() ? -1 : list_->row(selected.front()));
    EndIfDone();
  });
}

void CPathPickerDlg::reject() {
  platform::Guard([&] {
    model_.Cancel();
    EndIfDone();
  });
}

void CPathPickerDlg::EndIfDone() {
  if (model_.End() == DialogEnd::kOpen) return;
  // Calls done itself, since accept and reject are overridden and would tell the model a second
  // time.
  done(model_.End() == DialogEnd::kOk ? QDialog::Accepted : QDialog::Rejected);
}

void RunPathPickerDialog(PathPickerModel& model, QWidget* parent) {
  if (!model.ShouldShow()) return;
  CPathPickerDlg dialog(model, parent);
  dialog.exec();
  // If exec returned without an answer, the model is cancelled, so the caller never finds it still
  // open.
  if (model.End() == DialogEnd::kOpen) model.Cancel();
}

}  // namespace quorvel
