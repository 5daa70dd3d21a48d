// CSocketThread: the worker thread of one title transfer, owned by the
// transfer dialog.
//
// The worker runs the whole transfer (RunSendTitle or RunReceiveTitle) on
// its own thread and talks to its dialog only through ITransferWindow:
// posted notifications, and message boxes that the dialog's thread shows
// while the worker waits for the answer. The dialog, for its part, only
// sets the cancel flag. Every wait of the worker is bounded, and the
// cancel flag ends any of them within the link's wait slice.
#pragma once

#include <atomic>
#include <mutex>
#include <cstdint>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "exchange/link_stream.h"
#include "exchange/transfer_result.h"
#include "platform/files.h"
#include "platform/ir_link.h"

namespace quorvel::exchange {

// The caption of the worker's error messages: the platform's default one.
inline constexpr char kPlainMessageCaption[] = "Error";

// What the worker hands to its dialog. Called on the worker thread.
class ITransferWindow {
 public:
  virtual ~ITransferWindow() = default;
  // WM_XFER_STATUS: a new status line, the text copied.
  virtual void PostStatus(const std::string& text) = 0;
  // WM_XFER_PROGRESS: done = 0 first, then the bytes so far.
  virtual void PostProgress(int64_t done, int64_t size) = 0;
  // WM_XFER_DONE, posted once at the end of every transfer.
  virtual void PostDone(bool failed) = 0;
  // A message box (platform::MessageBoxFlags), shown by the dialog's
  // thread; waits for its answer. When cancelled turns true before the
  // box is answered, returns kIdNo for a Yes/No box and kIdOk otherwise.
  virtual int AskUser(const std::string& text, unsigned flags, const std::atomic<bool>& cancelled) = 0;
  // The user's choice among several devices in range, shown by the
  // dialog's thread: an index into devices, or nullopt when the user
  // cancelled or cancelled turned true first.
  virtual std::optional<size_t> ChooseDevice(const std::vector<platform::IrDevice>& devices,
                                             const std::atomic<bool>& cancelled) = 0;
};

enum class TransferRole { kSend, kReceive };

class CSocketThread {
 public:
  enum State { kStateSend = 0, kStateReceive = 1, kStateFinished = 2 };

  // link, fs and window must outlive the worker.
  CSocketThread(platform::IIrLink& link, platform::IFileSystem& fs, ITransferWindow& window)
      : link_(link), fs_(fs), window_(window) {}
  // StopAndWait.
  ~CSocketThread();
  CSocketThread(const CSocketThread&) = delete;
  CSocketThread& operator=(const CSocketThread&) = delete;

  // Starts the worker thread, once: sending the title at path, or
  // receiving into the title folder path.
  void Start(TransferRole role, const std::string& path, const TransferLimits& limits);

  void Cancel() { cancelled_ = true; }
  bool IsCancelled() const { return cancelled_; }
  State GetState() const { return state_; }
  // Sets the cancel flag and waits until the worker has finished.
  void StopAndWait();

  // The status text last set.
  std::string Status() const;
  // How the transfer ended; valid once the state is kStateFinished.
  const TransferResult& Result() const { return result_; }

 private:
  class Events;
  void Run(TransferRole role, std::string path, TransferLimits limits);

  platform::IIrLink& link_;
  platform::IFileSystem& fs_;
  ITransferWindow& window_;
  std::atomic<bool> cancelled_{false};
  std::atomic<State> state_{kStateFinished};
  std::thread thread_;
  TransferResult result_;
  mutable std::mutex statusMu_;
  std::string status_;
};

}  // namespace quorvel::exchange
