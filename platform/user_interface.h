// The user-interface service: message boxes and error reports.
//
// Only the entry points call it: the frame's commands, the dialogs' models
// and the programs show failures and ask their questions through it; the
// layers under them return or throw the text instead. The Qt programs show
// a message box, tests use a scripted answerer that records every message.
#pragma once

#include <string>

namespace quorvel::platform {

// Buttons and icon of a message box, as flags.
enum MessageBoxFlags : unsigned {
  kMbOk = 0x0,
  kMbOkCancel = 0x1,
  kMbYesNo = 0x4,
  kMbIconError = 0x10,
  kMbIconQuestion = 0x20,
  kMbIconWarning = 0x30,
  kMbIconInformation = 0x40,
};

// The answer of a message box.
enum MessageBoxAnswer { kIdOk = 1, kIdCancel = 2, kIdYes = 6, kIdNo = 7 };

class IUserInterface {
 public:
  virtual ~IUserInterface() = default;
  // Shows a modal message box (UTF-8 texts) and returns the button chosen.
  virtual int MessageBox(const std::string& text, const std::string& caption, unsigned flags) = 0;
  // The platform's standard report of an exception: a message box with the
  // exception's text, an OK button and the error icon.
  void ReportError(const std::string& text) { MessageBox(text, "Error", kMbOk | kMbIconError); }
};

}  // namespace quorvel::platform
