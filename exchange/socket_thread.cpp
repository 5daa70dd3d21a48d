/*
 * Runs one transfer on its own thread and reports to the dialog's window. Events adapts the
 * transfer's callbacks to that window and hands the cancel flag to every question, so a cancel
 * also ends a wait for the user.
 */
#include "exchange/socket_thread.h"

#include "exchange/transfer_events.h"
#include "exchange/transfer_run.h"
#include "platform/user_interface.h"

namespace quorvel::exchange {

// The transfer's events as the worker passes them to its dialog.
class CSocketThread::Events : public ITransferEvents {
 public:
  explicit Events(CSocketThread& worker) : w_(worker) {}
  void Status(const std::string& text) override {
    {
      std::lock_guard<std::mutex> lock(w_.statusMu_);
      w_.status_ = text;
    }
    // Posted after the lock is released, so the window may call Status() in response.
    w_.window_.PostStatus(text);
  }
  void Progress(int64_t done, int64_t size) override { w_.window_.PostProgress(done, size); }
  void Message(const std::string& text) override { w_.window_.AskUser(text, platform::kMbOk, w_.cancelled_); }
  bool AskYesNo(const std::string& text) override {
    return w_.window_.AskUser(text, platform::kMbYesNo | platform::kMbIconQuestion, w_.cancelled_) ==
           platform::kIdYes;
  }
  std::optional<size_t> ChooseDevice(const std::vector<platform::IrDevice>& devices) override {
    return w_.window_.ChooseDevice(devices, w_.cancelled_);
  }
  bool IsCancelled() override { return w_.cancelled_; }

 private:
  CSocketThread& w_;
};

CSocketThread::~CSocketThread() { StopAndWait(); }

void CSocketThread::Start(TransferRole role, const std::string& path, const TransferLimits& limits) {
  // A finished thread stays joinable until joined, so a second Start does nothing even then.
  if (thread_.joinable()) return;
  // Set before the thread exists; afterwards it could overwrite the kStateFinished of a quick
  // transfer.
  state_ = role == TransferRole::kSend ? kStateSend : kStateReceive;
  thread_ = std::thread([this, role, path, limits] { Run(role, path, limits); });
}

void CSocketThread::StopAndWait() {
  cancelled_ = true;
  if (thread_.joinable()) thread_.join();
}

std::string CSocketThread::Status() const {
  std::lock_guard<std::mutex> lock(statusMu_);
  return status_;
}

void CSocketThread::Run(TransferRole role, std::string path, TransferLimits limits) {
  Events events(*this);
  result_ = role == TransferRole::kSend ? RunSendTitle(link_, fs_, path, events, limits)
                                        : RunReceiveTitle(link_, fs_, path, events, limits);
  // The result is stored before the state, so whoever sees kStateFinished can read Result().
  state_ = kStateFinished;
  window_.PostDone(!result_.IsOk());
}

}  // namespace quorvel::exchange
