/*
 * Lets the user pick a title from the model's list, where a tap, Enter or OK leads to ChooseRow.
 * The OpenTitleModel decides whether that ends the dialog, and EndIfDone carries the decision out
 * after choosing, searching or cancelling. The list starts with nothing selected and OK disabled;
 * the first focus on the list selects the row the model suggests, which enables OK. Code that
 * relies on a picked row must ask SelectedRow, as a list can have a current row that is not
 * selected.
 */
#include "library/qt/open_title_dlg.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "library/library_texts.h"
#include "platform/qt/entry_guard.h"

namespace quorvel {

COpenTitleDlg::COpenTitleDlg(OpenTitleModel& model, QWidget* parent) : QDialog(parent), model_(model) {
  setWindowTitle(kOpenTitleCaption);
  list_ = new QListWidget(this);
  auto* hint = new QLabel(kOpenTitleHint, this);
  hint->setWordWrap(true);
  // The icon button searches the whole device for title folders.
  auto* search = new QToolButton(this);
  search->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
  search->setFixedSize(26, 26);
  search->setToolTip("Search the device for title folders");
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  auto* row = new QHBoxLayout;
  row->addWidget(hint, 1);
  row->addWidget(search);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(list_, 1);
  layout->addLayout(row);
  layout->addWidget(buttons);
  connect(search, &QToolButton::clicked, this, platform::Guarded([this] { UpdateLibrary(); }));
  connect(buttons, &QDialogButtonBox::accepted, this, platform::Guarded([this] { accept(); }));
  connect(buttons, &QDialogButtonBox::rejected, this, platform::Guarded([this] { reject(); }));
  connect(list_, &QListWidget::itemClicked, this,
          platform::Guarded([this](QListWidgetItem* item) { ChooseRow(list_->row(item)); }));
  // Enter chooses the selected title (the list selects one when it gets
  // the focus).
  connect(list_, &QListWidget::itemActivated, this, platform::Guarded([this](QListWidgetItem* item) {
    // The current row can be activated without being selected, and such a row is not taken as a
    // choice.
    if (item->isSelected()) ChooseRow(list_->row(item));
  }));
  // OK waits for a selected title.
  QPushButton* ok = buttons->button(QDialogButtonBox::Ok);
  // Follows the selection from here on, so a refill that clears the selection disables the button
  // again.
  ok->setEnabled(false);
  connect(list_, &QListWidget::itemSelectionChanged, ok,
          platform::Guarded([this, ok] { ok->setEnabled(SelectedRow() >= 0); }));
  list_->installEventFilter(this);
  Fill();
}

// Only watches: the focus event is passed on, so the list still handles it as usual.
bool COpenTitleDlg::eventFilter(QObject* watched, QEvent* event) {
  if (watched == list_ && event->type() == QEvent::FocusIn) platform::Guard([&] { SelectFirst(); });
  return QDialog::eventFilter(watched, event);
}

void COpenTitleDlg::SelectFirst() {
  // A row the user has already picked survives the focus leaving and coming back.
  if (SelectedRow() >= 0) return;
  const int row = model_.FirstSelection();
  // Covers both a model with no suggestion and a suggestion beyond the rows shown, as with an
  // empty list.
  if (row < 0 || row >= list_->count()) return;
  list_->setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
  list_->scrollToItem(list_->item(row));
}

// Keeps rows in the order of Items(), since the row number is what the model's Choose receives.
void COpenTitleDlg::Fill() {
  list_->clear();
  for (const OpenTitleItem& item : model_.Items()) {
    list_->addItem(QString::fromStdU16String(item.name));
  }
  list_->clearSelection();
}

int COpenTitleDlg::SelectedRow() const {
  const QList<QListWidgetItem*> selected = list_->selectedItems();
  return selected.isEmpty() ? -1 : list_->row(selected.front());
}

void COpenTitleDlg::UpdateLibrary() {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  bool searched = false;
  // The guard sits around the model call alone, so that the cursor is restored even when the
  // update does not finish. In that case the list and the dialog stay as they are.
  const bool finished = platform::Guard([&] { searched = model_.UpdateLibrary(); });
  QApplication::restoreOverrideCursor();
  if (!finished) return;
  if (searched) Fill();
  EndIfDone();
}

// Does not call QDialog::accept, which would close the dialog without asking the model. With no
// row selected nothing happens.
void COpenTitleDlg::accept() {
  platform::Guard([&] {
    if (SelectedRow() >= 0) ChooseRow(SelectedRow());
  });
}

void COpenTitleDlg::ChooseRow(int row) {
  model_.Choose(row);
  EndIfDone();
}

// Escape and the window's close button also arrive here, so they cancel the model as the Cancel
// button does.
void COpenTitleDlg::reject() {
  platform::Guard([&] {
    model_.Cancel();
    EndIfDone();
  });
}

// Ends through done, because accept and reject are overridden to go through the model and would
// lead back here.
void COpenTitleDlg::EndIfDone() {
  switch (model_.End()) {
    case DialogEnd::kOpen: return;
    case DialogEnd::kOk: done(QDialog::Accepted); return;
    default: done(QDialog::Rejected); return;
  }
}

void RunOpenTitleDialog(OpenTitleModel& model, QWidget* parent) {
  if (model.End() != DialogEnd::kOpen) return;
  COpenTitleDlg dialog(model, parent);
  // Over the middle of the frame, as large as the handheld's screen was
  // or the frame, whichever is smaller.
  dialog.resize(kOpenTitleWidth, kOpenTitleHeight);
  if (parent != nullptr) {
    const QRect frame = parent->geometry();
    // With a minimum hint of 200, a frame 800 wide gives 320, one of 240 gives 240, and one of 100
    // gives 200, so the dialog can be wider than a very narrow frame but never exceeds the fixed
    // size in this request.
    dialog.resize(std::min(kOpenTitleWidth, std::max(frame.width(), dialog.minimumSizeHint().width())),
                  std::min(kOpenTitleHeight, std::max(frame.height(), dialog.minimumSizeHint().height())));
    // Must follow the resize, as the dialog's centre is taken from its new size.
    dialog.move(frame.center() - dialog.rect().center());
  }
  dialog.exec();
  // Closed some other way (the application quitting): that cancels.
  if (model.End() == DialogEnd::kOpen) model.Cancel();
}

}  // namespace quorvel
