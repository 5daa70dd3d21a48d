// CTransferDlg: the small modeless progress dialog of one title transfer,
// on Qt Widgets. It owns the transfer's worker (through TransferModel):
// the worker's notifications arrive here queued on the dialog's thread,
// and the message boxes the worker asks for (and the choice among several
// devices in range) are shown by that thread while the worker waits. Close
// (the button, or closing the window) cancels a running transfer; the
// dialog hides itself when the transfer has ended, and the program goes on.
#pragma once

#include <QDialog>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <functional>

#include "exchange/transfer_model.h"

namespace quorvel::exchange {

class CTransferDlg : public QDialog, public ITransferWindow {
 public:
  // link, fs and ui must outlive the dialog; ended is told once how the
  // transfer ended, after the dialog has hidden.
  CTransferDlg(platform::IIrLink& link, platform::IFileSystem& fs, platform::IUserInterface& ui,
               TransferModel::Ended ended, QWidget* parent = nullptr);
  // Stops the worker and waits for it (at most a wait slice of the link).
  ~CTransferDlg() override;

  // Shows the caption and starts the worker; false when busy.
  bool StartTransfer(TransferRole role, const std::string& path, const TransferLimits& limits = {});
  bool IsBusy() const { return model_.IsBusy(); }
  TransferModel& Model() { return model_; }

  QLabel* StatusLine() const { return status_; }
  QProgressBar* ProgressBar() const { return progress_; }
  QPushButton* CloseButton() const { return close_; }

  // ITransferWindow, called by the worker.
  void PostStatus(const std::string& text) override;
  void PostProgress(int64_t done, int64_t size) override;
  void PostDone(bool failed) override;
  int AskUser(const std::string& text, unsigned flags, const std::atomic<bool>& cancelled) override;
  // A list of the devices (name and identifier) in a QInputDialog named
  // "chooseDevice".
  std::optional<size_t> ChooseDevice(const std::vector<platform::IrDevice>& devices,
                                     const std::atomic<bool>& cancelled) override;

  void reject() override;

 private:
  void Close();
  void Show();

  platform::IUserInterface& ui_;
  TransferModel model_;
  QLabel* status_ = nullptr;
  QProgressBar* progress_ = nullptr;
  QPushButton* close_ = nullptr;
};

}  // namespace quorvel::exchange
