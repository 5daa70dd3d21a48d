/*
 * Builds the dialog's widgets and passes what the user does to the model. A change in the list
 * reaches the model at once, not first at OK, while the two buttons tell the model how the dialog
 * ended before they close it.
 */
#include "library/qt/preferences_dlg.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "platform/qt/entry_guard.h"

namespace quorvel {

CPreferencesDlg::CPreferencesDlg(PreferencesModel& model, QWidget* parent) : QDialog(parent), model_(model) {
  setWindowTitle(QString::fromStdU16String(kPreferencesCaption));
  list_ = new QComboBox(this);
  for (const char16_t* item : kActionButtonItems) list_->addItem(QString::fromStdU16String(item));
  // Filling the list and setting its index come before the connect, so showing the model's choice
  // does not call Select.
  list_->setCurrentIndex(model_.Selection());
  connect(list_, &QComboBox::currentIndexChanged, this, platform::Guarded([this](int index) { model_.Select(index); }));
  auto* label = new QLabel(QString::fromStdU16String(kActionButtonsLabel), this);
  label->setBuddy(list_);

  close_ = new QPushButton("X", this);  // the small close button
  close_->setObjectName("close");
  close_->setFixedSize(18, 18);
  // Push buttons in a QDialog are auto-default and take Enter when focused; this one opts out.
  close_->setAutoDefault(false);
  connect(close_, &QPushButton::clicked, this, platform::Guarded([this] {
    model_.Close();
    reject();
  }));
  ok_ = new QPushButton("OK", this);
  ok_->setDefault(true);
  connect(ok_, &QPushButton::clicked, this, platform::Guarded([this] {
    model_.Ok();
    accept();
  }));

  auto* top = new QHBoxLayout;
  top->addWidget(label);
  top->addStretch();
  top->addWidget(close_, 0, Qt::AlignTop);
  auto* bottom = new QHBoxLayout;
  bottom->addStretch();
  bottom->addWidget(ok_);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(list_);
  layout->addStretch();
  layout->addLayout(bottom);
}

void RunPreferencesDialog(PreferencesModel& model, QWidget* parent) {
  CPreferencesDlg dialog(model, parent);
  dialog.exec();
  // Escape also ends exec() without a click on either button, which leaves the model open until
  // here.
  if (model.End() == DialogEnd::kOpen) model.Close();  // closed by the window manager
}

}  // namespace quorvel
