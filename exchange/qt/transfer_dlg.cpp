/*
 * Shows one transfer's progress and lets its worker thread talk to the user. The worker calls the
 * Post functions, which queue a model update and a repaint on the dialog's thread and return at
 * once. AskUser and ChooseDevice queue a question as well, but block the worker until it is
 * answered or the transfer is cancelled. Widgets are touched on the dialog's thread only, and Show
 * copies the model's state into them.
 */
#include "exchange/qt/transfer_dlg.h"

#include "exchange/transfer_events.h"
#include "platform/qt/entry_guard.h"

#include <QInputDialog>
#include <QMetaObject>
#include <QStringList>
#include <QVBoxLayout>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace quorvel::exchange {

CTransferDlg::CTransferDlg(platform::IIrLink& link, platform::IFileSystem& fs, platform::IUserInterface& ui,
                           TransferModel::Ended ended, QWidget* parent)
    : QDialog(parent),
      ui_(ui),
      model_(link, fs, *this, ui, [this, ended = std::move(ended)](const TransferResult& result) {
        hide();
        if (ended) ended(result);
      }) {
  setModal(false);
  setWindowTitle(kTransferCaption);
  status_ = new QLabel(this);
  status_->setTextFormat(Qt::PlainText);  // title names, never markup
  // Room for the longest status line, so that it is never cut.
  setMinimumWidth(status_->fontMetrics().horizontalAdvance(kWaitingStatusText) + 40);
  progress_ = new QProgressBar(this);
  progress_->setRange(0, 100);
  close_ = new QPushButton("&Close", this);
  // Otherwise Enter in the dialog would press this button and cancel the transfer.
  close_->setAutoDefault(false);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(status_);
  layout->addWidget(progress_);
  layout->addWidget(close_, 0, Qt::AlignHCenter);
  connect(close_, &QPushButton::clicked, this, platform::Guarded([this] { Close(); }));
  Show();
}

// The worker calls into this object, so it must finish while the object is still whole. A worker
// waiting for an answer gets none from the thread blocked here; the cancel flag releases it.
CTransferDlg::~CTransferDlg() { model_.Worker().StopAndWait(); }

bool CTransferDlg::StartTransfer(TransferRole role, const std::string& path, const TransferLimits& limits) {
  if (!model_.StartTransfer(role, path, limits)) return false;
  Show();
  return true;
}

void CTransferDlg::Show() {
  // An empty caption keeps the title set before.
  if (!model_.Caption().empty()) setWindowTitle(QString::fromStdString(model_.Caption()));
  status_->setText(QString::fromStdString(model_.Status()));
  progress_->setValue(model_.Position());
}

// Qt sends Escape and the window's close button here, so both act like the Close button.
void CTransferDlg::reject() { platform::Guard([this] { Close(); }); }

void CTransferDlg::Close() {
  model_.Close();
  Show();
  hide();
}

void CTransferDlg::PostStatus(const std::string& text) {
  // The text is captured by value because this call returns before the dialog's thread runs the
  // update.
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
  // Queued behind the worker's earlier status and progress updates, so Show here paints their
  // final state before the model handles the end.
  QMetaObject::invokeMethod(
      this,
      platform::Guarded([this, failed] {
        Show();
        model_.OnDone(failed);
      }),
      Qt::QueuedConnection);
}

namespace {

// Runs ask on the dialog's thread and waits for its answer; ifCancelled
// when cancelled turns true first (the question may stay on screen).
template <typename T, typename Ask>
T AskOnDialogThread(QObject* dialog, Ask ask, const std::atomic<bool>& cancelled, T ifCancelled) {
  // Shared by both threads through a shared_ptr: after a cancel the worker leaves while the
  // question may still be open, and the late answer then needs a place to go.
  struct Request {
    std::mutex mu;
    std::condition_variable answered;
    bool done = false;
    T answer{};
  };
  auto request = std::make_shared<Request>();
  QMetaObject::invokeMethod(
      dialog,
      [request, ask, ifCancelled] {
        // The worker waits for an answer: a question that cannot be asked
        // answers as a cancelled transfer does.
        T answer = ifCancelled;
        // Asked without holding the lock, so the worker can keep looking at the cancel flag while
        // the question is on screen.
        platform::Guard([&] { answer = ask(); });
        std::lock_guard<std::mutex> lock(request->mu);
        request->answer = std::move(answer);
        request->done = true;
        request->answered.notify_all();
      },
      Qt::QueuedConnection);
  std::unique_lock<std::mutex> lock(request->mu);
  // Setting the cancel flag notifies nobody, hence the look every 50 ms. An answer already given
  // wins over a cancel.
  while (!request->done) {
    if (cancelled) return ifCancelled;
    request->answered.wait_for(lock, std::chrono::milliseconds(50));
  }
  return request->answer;
}

}  // namespace

// The low four bits of flags name the button set, so an icon flag does not disturb the test: a
// cancelled Yes/No box answers No, any other box OK.
int CTransferDlg::AskUser(const std::string& text, unsigned flags, const std::atomic<bool>& cancelled) {
  return AskOnDialogThread<int>(
      this, [this, text, flags] { return ui_.MessageBox(text, WorkerMessageCaption(text, flags), flags); }, cancelled,
      (flags & 0xF) == platform::kMbYesNo ? platform::kIdNo : platform::kIdOk);
}

std::optional<size_t> CTransferDlg::ChooseDevice(const std::vector<platform::IrDevice>& devices,
                                                 const std::atomic<bool>& cancelled) {
  // The question works on its own copy of the devices, since it can outlast the worker's wait and
  // with it the caller's list.
  return AskOnDialogThread<std::optional<size_t>>(
      this,
      [this, devices]() -> std::optional<size_t> {
        QStringList items;
        for (const platform::IrDevice& d : devices) {
          items << QString("%1 (%2)").arg(QString::fromStdString(d.name)).arg(d.id);
        }
        QInputDialog chooser(this);
        chooser.setObjectName("chooseDevice");
        chooser.setWindowTitle(kSendTitleCaption);
        chooser.setLabelText(kChooseDeviceText);
        chooser.setComboBoxItems(items);
        chooser.setComboBoxEditable(false);
        if (chooser.exec() != QDialog::Accepted) return std::nullopt;
        // The chooser returns the line's text, so its position is looked up; the identifier in
        // each line tells devices of the same name apart.
        const qsizetype at = items.indexOf(chooser.textValue());
        if (at < 0) return std::nullopt;
        return static_cast<size_t>(at);
      },
      cancelled, std::nullopt);
}

}  // namespace quorvel::exchange
