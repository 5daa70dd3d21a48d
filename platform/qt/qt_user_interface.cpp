/*
 * Shows a blocking message box and turns the button that ended it into an id for the caller. The
 * flags word is split by masks: the icon is looked up first, then the button set with its escape
 * and default buttons. exec() runs an event loop of its own, so other events of the program are
 * still handled while the caller waits.
 */
#include "platform/qt/qt_user_interface.h"

#include <QMessageBox>

namespace quorvel::platform {

namespace {

// The platform's flag that makes the second button (Cancel, No) the default.
constexpr unsigned kDefaultSecondButton = 0x100;

// The mask keeps bits 4 to 7, so the button bits and 0x100 cannot change the icon.
QMessageBox::Icon IconOf(unsigned flags) {
  switch (flags & 0xF0) {
    case kMbIconError: return QMessageBox::Critical;
    case kMbIconQuestion: return QMessageBox::Question;
    case kMbIconWarning: return QMessageBox::Warning;
    case kMbIconInformation: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
  }
}

}  // namespace

int QtUserInterface::MessageBox(const std::string& text, const std::string& caption, unsigned flags) {
  QMessageBox box(IconOf(flags), QString::fromStdString(caption), QString::fromStdString(text),
                  QMessageBox::NoButton, parent_.data());
  // The texts come from titles and files: never read as markup (a link in
  // one would be opened on a click).
  box.setTextFormat(Qt::PlainText);
  switch (flags & 0x0F) {
    case kMbOkCancel:
      box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
      box.setEscapeButton(QMessageBox::Cancel);
      box.setDefaultButton((flags & kDefaultSecondButton) != 0 ? QMessageBox::Cancel : QMessageBox::Ok);
      break;
    case kMbYesNo:
      box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
      box.setEscapeButton(QMessageBox::No);
      box.setDefaultButton((flags & kDefaultSecondButton) != 0 ? QMessageBox::No : QMessageBox::Yes);
      break;
    default:
      box.setStandardButtons(QMessageBox::Ok);
      box.setDefaultButton(QMessageBox::Ok);
      break;
  }
  box.exec();
  QAbstractButton* clicked = box.clickedButton();
  // clickedButton() can be null; NoButton then leads to the default case, which picks the answer
  // from the button bits.
  switch (clicked != nullptr ? box.standardButton(clicked) : QMessageBox::NoButton) {
    case QMessageBox::Ok: return kIdOk;
    case QMessageBox::Yes: return kIdYes;
    case QMessageBox::No: return kIdNo;
    case QMessageBox::Cancel: return kIdCancel;
    default: return (flags & 0x0F) == kMbYesNo ? kIdNo : ((flags & 0x0F) == kMbOk ? kIdOk : kIdCancel);
  }
}

}  // namespace quorvel::platform
