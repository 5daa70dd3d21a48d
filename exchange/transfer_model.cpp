/*
 * Drives a dialog's single transfer and reports its end. StartTransfer hands the work to the
 * worker, whose notifications move the position and finish in OnDone, unless Close ends it first.
 * busy_ shows whether an end is still due.
 */
#include "exchange/transfer_model.h"

#include "exchange/transfer_events.h"

namespace quorvel::exchange {

const char* TransferFailureText(const TransferResult& result) {
  return result.outcome == TransferOutcome::kTimeout && result.connected ? kStoppedAnsweringText : kTransferErrorText;
}

std::string WorkerMessageCaption(const std::string& text, unsigned flags) {
  // Only the low four bits are compared, so flags in higher bits do not hide a Yes/No question.
  if ((flags & 0xF) == platform::kMbYesNo || text == kNoDevicesText || text == kDeviceBusyText) return kTransferCaption;
  return kPlainMessageCaption;
}

int ProgressPercent(int64_t done, int64_t size) {
  if (size <= 0) return 100;
  // 199 of 200 gives 99.5 and so 99; 100 is reached only when done equals size.
  return static_cast<int>(static_cast<double>(done) / static_cast<double>(size) * 100.0);
}

TransferModel::TransferModel(platform::IIrLink& link, platform::IFileSystem& fs, ITransferWindow& window,
                             platform::IUserInterface& ui, Ended ended)
    : ui_(ui), ended_(std::move(ended)), worker_(std::make_unique<CSocketThread>(link, fs, window)) {}

bool TransferModel::StartTransfer(TransferRole role, const std::string& path, const TransferLimits& limits) {
  if (busy_ || started_) return false;
  busy_ = started_ = true;
  caption_ = role == TransferRole::kSend ? kSendTitleCaption : kReceiveTitleCaption;
  worker_->Start(role, path, limits);
  return true;
}

void TransferModel::OnProgress(int64_t done, int64_t size) {
  position_ = done == 0 ? 0 : ProgressPercent(done, size);
}

void TransferModel::OnDone(bool failed) {
  if (!busy_) return;  // closed already: the end was told
  // busy_ stays set while the box is open. If Close runs meanwhile, told_ turns the Tell below
  // into a no-op.
  if (failed) ui_.MessageBox(TransferFailureText(worker_->Result()), kTransferCaption, platform::kMbOk);
  busy_ = false;
  Tell(worker_->Result());
}

void TransferModel::Close() {
  if (!busy_) return;
  busy_ = false;
  worker_->Cancel();
  TransferResult cancelled;
  cancelled.outcome = TransferOutcome::kCancelled;
  Tell(cancelled);
}

void TransferModel::Tell(const TransferResult& result) {
  if (told_) return;
  // Set before the callback, so a nested call cannot report twice.
  told_ = true;
  if (ended_) ended_(result);
}

}  // namespace quorvel::exchange
