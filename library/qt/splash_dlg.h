// The start-up picture: a plain frameless window in the middle of the
// desktop showing the reader's picture, which closes itself when its
// timer (2000 ms) fires. RunSplash shows it modally.
#pragma once

#include <QDialog>
#include <QTimer>

namespace quorvel {

inline constexpr int kSplashMilliseconds = 2000;

class CSplashDlg : public QDialog {
 public:
  explicit CSplashDlg(QWidget* parent = nullptr);
  const QTimer& Timer() const { return timer_; }

 protected:
  void showEvent(QShowEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  QTimer timer_;
};

void RunSplash();

}  // namespace quorvel
