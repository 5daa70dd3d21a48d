// The user-interface service on Qt Widgets: each message box is a modal
// QMessageBox over the parent window (or none), its text plain text whatever
// it holds. A QApplication must exist.
#pragma once

#include <QPointer>
#include <QWidget>

#include "platform/user_interface.h"

namespace quorvel::platform {

class QtUserInterface : public IUserInterface {
 public:
  explicit QtUserInterface(QWidget* parent = nullptr) : parent_(parent) {}
  // The window the message boxes are centred on; may be null.
  void SetParent(QWidget* parent) { parent_ = parent; }

  // Buttons from the low four bits of flags (OK, OK/Cancel, Yes/No), the
  // icon from the next four, the second button as the default with 0x100;
  // returns kIdOk, kIdCancel, kIdYes or kIdNo.
  // Closing the box answers Cancel, or No for a Yes/No box.
  int MessageBox(const std::string& text, const std::string& caption, unsigned flags) override;

 private:
  QPointer<QWidget> parent_;
};

}  // namespace quorvel::platform
