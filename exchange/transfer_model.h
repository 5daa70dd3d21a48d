// What the transfer dialog (CTransferDlg) does, without the widgets: it
// owns the worker, keeps the busy flag, the status line and the progress
// position, and tells its owner once when the transfer has ended (the
// program goes on).  Used on the user-interface thread; the widget forwards the
// worker's notifications to it there.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "exchange/socket_thread.h"
#include "platform/user_interface.h"

namespace quorvel::exchange {

inline constexpr char kTransferCaption[] = "Quorvel Reader";
inline constexpr char kSendTitleCaption[] = "Send Title";
inline constexpr char kReceiveTitleCaption[] = "Receive Title";
inline constexpr char kIdleStatusText[] = "Idle";
inline constexpr char kTransferErrorText[] = "Title transfer error.";

// What the dialog says when a transfer failed: kStoppedAnsweringText when
// the other device went quiet in the middle, else kTransferErrorText.
const char* TransferFailureText(const TransferResult& result);

// The caption of a message box the worker asks for: a question, and the
// notices that are no error ("No devices found", a busy device), carry
// the reader's name; errors the platform's default caption.
std::string WorkerMessageCaption(const std::string& text, unsigned flags);

// The progress bar's position for bytes done of size: the percentage,
// truncated toward zero (100 for an empty title).
int ProgressPercent(int64_t done, int64_t size);

class TransferModel {
 public:
  // Called once when the transfer has ended: with the worker's result, or
  // a cancelled one when Close stopped it.
  using Ended = std::function<void(const TransferResult& result)>;
  // link, fs, window and ui must outlive the model.
  TransferModel(platform::IIrLink& link, platform::IFileSystem& fs, ITransferWindow& window,
                platform::IUserInterface& ui, Ended ended);

  // Starts the dialog's one transfer unless it is running or has run (then
  // returns false): sets the busy flag and the caption and starts the
  // worker.
  bool StartTransfer(TransferRole role, const std::string& path, const TransferLimits& limits = {});

  // The worker's notifications, on the user-interface thread.
  void OnStatus(const std::string& text) { status_ = text; }
  void OnProgress(int64_t done, int64_t size);
  // The end: TransferFailureText when it failed, then the end is told;
  // nothing after Close.
  void OnDone(bool failed);
  // The Close button: a running transfer is cancelled and its end told.
  void Close();
  // Whether the transfer has ended (or was closed).
  bool HasEnded() const { return started_ && !busy_; }

  bool IsBusy() const { return busy_; }
  const std::string& Caption() const { return caption_; }
  const std::string& Status() const { return status_; }
  // The progress bar: its position within 0 ... 100.
  int Position() const { return position_; }
  CSocketThread& Worker() { return *worker_; }

 private:
  void Tell(const TransferResult& result);

  platform::IUserInterface& ui_;
  std::function<void(const TransferResult&)> ended_;
  bool told_ = false;
  std::unique_ptr<CSocketThread> worker_;
  bool busy_ = false;
  bool started_ = false;
  std::string caption_;
  std::string status_ = kIdleStatusText;
  int position_ = 0;
};

}  // namespace quorvel::exchange
