// How a modal dialog has ended, as its UI-free model decides it; the
// widget closes itself with the matching code. The one dialog-end value of
// every subsystem's dialogs (library, notes, reader), named by each of them
// unqualified through the using-declaration below.
#pragma once

namespace quorvel::platform {

enum class DialogEnd {
  kOpen,     // still open (or not ended yet)
  kOk,
  kCancel,
  kDeleted,  // Title Properties after Delete: the dialog's result 100
};

// The dialog result code the frame sees for each end.
inline constexpr int kDialogOkCode = 1;
inline constexpr int kDialogCancelCode = 2;
inline constexpr int kTitleDeletedCode = 100;

}  // namespace quorvel::platform

namespace quorvel {
using platform::DialogEnd;
using platform::kDialogCancelCode;
using platform::kDialogOkCode;
using platform::kTitleDeletedCode;
}  // namespace quorvel
