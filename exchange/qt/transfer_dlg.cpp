#include "exchange/qt/transfer_dlg.h"

#include "exchange/transfer_events.h"
#include "platform/qt/entry_guard.h"

#include <QMetaObject>
#include <QVBoxLayout>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace quorvel::exchange {

CTransferDlg::CTransferDlg(platform::IIrLink& link, platform::IFileSystem& fs, platform::IUserInterface& ui,
                           std::function<void(int)> quit, QWidget* parent)
    : QDialog(parent), ui_(ui), model_(link, fs, *this, ui, std::move(quit)) {
  setModal(false);
  setWindowTitle(kTransferCaption);
  status_ = new QLabel(this);
  status_->setTextFormat(Qt::PlainText);  // title names, never markup
  // Room for the longest status line, so that it is never cut.
  setMinimumWidth(status_->fontMetrics().horizontalAdvance(kWaitingStatusText) + 40);
  progress_ = new QProgressBar(this);
  progress_->setRange(0, 100);
  close_ = new QPushButton("&Close", this);
  close_->setAutoDefault(false);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(status_);
  layout->addWidget(progress_);
  layout->addWidget(close_, 0, Qt::AlignHCenter);
  connect(close_, &QPushButton::clicked, this, platform::Guarded([this] { Close(); }));
  Show();
}

CTransferDlg::~CTransferDlg() { model_.Worker().StopAndWait(); }

bool CTransferDlg::StartTransfer(TransferRole role, const std::string& path, const TransferLimits& limits) {
  if (!model_.StartTransfer(role, path, limits)) return false;
  Show();
  return true;
}

void CTransferDlg::Show() {
  if (!model_.Caption().empty()) setWindowTitle(QString::fromStdString(model_.Caption()));
  status_->setText(QString::fromStdString(model_.Status()));
  progress_->setValue(model_.Position());
}

void CTransferDlg::reject() { platform::Guard([this] { Close(); }); }

void CTransferDlg::Close() {
  model_.Close();
  Show();
}

void CTransferDlg::PostStatus(const std::string& text) {
  QMetaObject::invokeMethod(
      this,
      platform::Guarded([this, text] {
        model_.OnStatus(text);
        Show();
      }),
      Qt::QueuedConnection);
}

void CTransferDlg::PostProgress(int64_t done, int64_t size) {
  QMetaObject::invokeMethod(
      this,
      platform::Guarded([this, done, size] {
        model_.OnProgress(done, size);
        Show();
      }),
      Qt::QueuedConnection);
}

void CTransferDlg::PostDone(bool failed) {
  QMetaObject::invokeMethod(
      this,
      platform::Guarded([this, failed] {
        Show();
        model_.OnDone(failed);
      }),
      Qt::QueuedConnection);
}

namespace {

// The answer to a question no one answered: No, or OK.
int UnansweredReply(unsigned flags) {
  return (flags & 0xF) == platform::kMbYesNo ? platform::kIdNo : platform::kIdOk;
}

}  // namespace

int CTransferDlg::AskUser(const std::string& text, unsigned flags, const std::atomic<bool>& cancelled) {
  struct Request {
    std::mutex mu;
    std::condition_variable answered;
    bool done = false;
    int answer = 0;
  };
  auto request = std::make_shared<Request>();
  QMetaObject::invokeMethod(
      this,
      [this, request, text, flags] {
        // The worker waits for an answer: a box that cannot be shown
        // answers as a cancelled transfer does.
        int answer = UnansweredReply(flags);
        platform::Guard([&] { answer = ui_.MessageBox(text, kPlainMessageCaption, flags); });
        std::lock_guard<std::mutex> lock(request->mu);
        request->answer = answer;
        request->done = true;
        request->answered.notify_all();
      },
      Qt::QueuedConnection);
  std::unique_lock<std::mutex> lock(request->mu);
  while (!request->done) {
    if (cancelled) return UnansweredReply(flags);
    request->answered.wait_for(lock, std::chrono::milliseconds(50));
  }
  return request->answer;
}

}  // namespace quorvel::exchange
