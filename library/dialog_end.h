// How one of the library's modal dialogs has ended, as its UI-free logic
// decides it; the widget closes itself with the matching code.
#pragma once

namespace quorvel {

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

}  // namespace quorvel
