/*
 * Builds the dialog on the stack from the model's texts, runs it and sees to it that the model has
 * been told of an end when the function returns. OK and Delete go to the model first and close the
 * dialog afterwards.
 */
#include "library/qt/title_properties_dialog.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "library/qt/fit_caption.h"
#include "platform/qt/entry_guard.h"

namespace quorvel {

void RunTitlePropertiesDialog(TitlePropertiesModel& model, QWidget* parent) {
  // A model that has already ended gets no dialog.
  if (model.End() != DialogEnd::kOpen) return;
  QDialog dialog(parent);
  dialog.setWindowTitle("Title Properties");
  // The values in 8-point bold Tahoma.
  QFont bold("Tahoma");
  bold.setPointSize(8);
  bold.setBold(true);
  auto* form = new QFormLayout;
  const auto value = [&](const std::u16string& text) {
    // Created without a parent: the label passes to the dialog when the form is added to its
    // layout below.
    auto* label = new QLabel(QString::fromStdU16String(text));
    label->setFont(bold);
    label->setTextFormat(Qt::PlainText);  // the title's text, never markup
    return label;
  };
  form->addRow("Title:", value(model.TitleName()));
  form->addRow("Chapters:", value(model.Chapters()));
  form->addRow("Bytes:", value(model.TotalBytes()));
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, &dialog);
  // A button in the destructive role does not emit the box's accepted signal, so it has its own
  // connection below.
  QPushButton* remove = buttons->addButton("&Delete", QDialogButtonBox::DestructiveRole);
  remove->setEnabled(model.CanDelete());
  auto* layout = new QVBoxLayout(&dialog);
  layout->addLayout(form);
  layout->addWidget(buttons);
  // Capturing locals by reference works because exec() returns before they go out of scope.
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, platform::Guarded([&] {
    model.Ok();
    dialog.accept();
  }));
  QObject::connect(remove, &QPushButton::clicked, &dialog, platform::Guarded([&] {
    // When the model reports that nothing was deleted, the dialog stays open.
    if (model.Delete()) dialog.accept();
  }));
  FitCaption(dialog);
  dialog.exec();
  // Escape or the window's close button reaches no handler above, so the model is still open and
  // this counts as a cancel.
  if (model.End() == DialogEnd::kOpen) model.Cancel();
}

}  // namespace quorvel
