/*
 * Builds the dialog on the stack and runs it until the user closes it, so nothing of it outlives
 * the call. The labels are made without a parent; they become the dialog's children once their
 * nested layouts join its main layout, and go with it.
 */
#include "view/qt/about_dialog.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "library/qt/fit_caption.h"
#include "view/qt/program_icon.h"
#include "view/reader/main_frame_startup.h"

namespace quorvel::reader {

void RunAboutDialog(QWidget* parent) {
  QDialog dialog(parent);
  dialog.setWindowTitle(kAboutCaption);
  dialog.setWindowIcon(ProgramIcon());
  auto* icon = new QLabel;
  icon->setPixmap(ProgramIcon().pixmap(48, 48));
  icon->setAlignment(Qt::AlignTop);
  auto* product = new QLabel(kAboutProductLine);
  // font() gives no access to the label's own font, so the changed copy has to be set back.
  QFont bold = product->font();
  bold.setBold(true);
  product->setFont(bold);
  auto* desktop = new QLabel(kAboutDesktopLine);
  // Without wrapping, the long sentence would stretch the dialog to its full length.
  desktop->setWordWrap(true);
  auto* lines = new QVBoxLayout;
  lines->addWidget(product);
  lines->addWidget(new QLabel(kAboutVersionLine));
  lines->addSpacing(6);
  lines->addWidget(desktop);
  auto* top = new QHBoxLayout;
  top->addWidget(icon);
  top->addLayout(lines, 1);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, &dialog);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  auto* layout = new QVBoxLayout(&dialog);
  layout->addLayout(top);
  layout->addWidget(buttons);
  dialog.setMinimumWidth(300);
  FitCaption(dialog);
  dialog.exec();
}

}  // namespace quorvel::reader
