// FullScreenBars: the menu bar and the tool bar of the reader's window in
// full screen. While active they are hidden, so the page has the whole
// screen; the pointer at the screen's top edge (the window's, which in
// full screen is the screen's) shows them, and they hide
// again once the pointer leaves them for the page (not while one of their
// menus is open). Inactive, they show and the pointer is not watched.
//
// It watches the application's pointer moves only while active. The
// window and the bars must outlive it. User-interface thread only.
#pragma once

#include <QMainWindow>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <vector>

namespace quorvel {

// How close to the screen's top edge the pointer shows the bars, in pixels.
inline constexpr int kFullScreenRevealEdge = 2;

class FullScreenBars : public QObject {
 public:
  FullScreenBars(QMainWindow& window, std::vector<QWidget*> bars);
  ~FullScreenBars() override;

  void SetActive(bool active);
  bool IsActive() const { return active_; }
  // Whether the bars show (always while inactive).
  bool BarsShown() const { return shown_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void PointerAt(const QPoint& global);
  void ShowBars(bool shown);
  // The lowest screen row the shown bars cover.
  int BarsBottom() const;

  QMainWindow& window_;
  std::vector<QPointer<QWidget>> bars_;
  bool active_ = false;
  bool shown_ = true;
};

}  // namespace quorvel
