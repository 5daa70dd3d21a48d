#include "apps/reader/reader_dialogs.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "apps/reader/open_title_dialog.h"

namespace quorvel {

void ReaderDialogs::RunOpenTitle(OpenTitleModel& model) { RunOpenTitleDialog(model, parent_.data()); }

void ReaderDialogs::RunTitleProperties(TitlePropertiesModel& model) {
  if (model.End() != DialogEnd::kOpen) return;
  QDialog dialog(parent_.data());
  dialog.setWindowTitle("Title Properties");
  // The values in 8-point bold Tahoma.
  QFont bold("Tahoma");
  bold.setPointSize(8);
  bold.setBold(true);
  auto* form = new QFormLayout;
  const auto value = [&](const std::u16string& text) {
    auto* label = new QLabel(QString::fromStdU16String(text));
    label->setFont(bold);
    return label;
  };
  form->addRow("Title:", value(model.TitleName()));
  form->addRow("Chapters:", value(model.Chapters()));
  form->addRow("Bytes:", value(model.TotalBytes()));
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, &dialog);
  QPushButton* remove = buttons->addButton("&Delete", QDialogButtonBox::DestructiveRole);
  auto* layout = new QVBoxLayout(&dialog);
  layout->addLayout(form);
  layout->addWidget(buttons);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, [&] {
    model.Ok();
    dialog.accept();
  });
  QObject::connect(remove, &QPushButton::clicked, &dialog, [&] {
    if (model.Delete()) dialog.accept();
  });
  dialog.exec();
  if (model.End() == DialogEnd::kOpen) model.Cancel();
}

void ReaderDialogs::RunPathPicker(PathPickerModel& model) {
  // Receiving titles is not part of this program yet.
  if (model.End() == DialogEnd::kOpen) model.Cancel();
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
