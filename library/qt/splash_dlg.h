// The start-up picture: a plain frameless window in the middle of the
// desktop showing the reader's picture. It waits for nothing itself:
// StartupSplash shows it only while start-up work goes on longer than a
// short delay, and takes it away as soon as the work is over.
#pragma once

#include <QDialog>
#include <QElapsedTimer>
#include <memory>

namespace quorvel {

// How long start-up work may run before the picture comes up: work done
// sooner shows no picture at all.
inline constexpr int kSplashDelayMilliseconds = 300;

class CSplashDlg : public QDialog {
 public:
  explicit CSplashDlg(QWidget* parent = nullptr);

 protected:
  void showEvent(QShowEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
};

// The picture for one piece of start-up work done on the user-interface
// thread: the work calls Progress() as it goes and Done() when it ends.
class StartupSplash {
 public:
  // The delay counts from now.
  explicit StartupSplash(int delayMs = kSplashDelayMilliseconds);
  ~StartupSplash();
  StartupSplash(const StartupSplash&) = delete;
  StartupSplash& operator=(const StartupSplash&) = delete;

  // Shows the picture once the delay has passed, and keeps it painted
  // (handling the pending paints, not the user's input).
  void Progress();
  // Takes the picture away; a later Progress() shows nothing.
  void Done();
  // The picture while it shows, else null.
  const CSplashDlg* Dialog() const { return dialog_.get(); }

 private:
  int delayMs_;
  QElapsedTimer sinceStart_;
  QElapsedTimer sincePaint_;
  std::unique_ptr<CSplashDlg> dialog_;
  bool done_ = false;
};

}  // namespace quorvel
