#include "apps/reader/full_screen_bars.h"

#include <QApplication>
#include <QLayout>
#include <QMouseEvent>
#include <algorithm>

namespace quorvel {

FullScreenBars::FullScreenBars(QMainWindow& window, std::vector<QWidget*> bars) : QObject(&window), window_(window) {
  for (QWidget* bar : bars) bars_.emplace_back(bar);
}

FullScreenBars::~FullScreenBars() {
  if (active_) qApp->removeEventFilter(this);
}

void FullScreenBars::SetActive(bool active) {
  if (active == active_) return;
  active_ = active;
  if (active) {
    qApp->installEventFilter(this);
  } else {
    qApp->removeEventFilter(this);
  }
  ShowBars(!active);
}

bool FullScreenBars::eventFilter(QObject* watched, QEvent* event) {
  // Only watched, never taken: every move still reaches its widget.
  if (event->type() == QEvent::MouseMove) PointerAt(static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
  return QObject::eventFilter(watched, event);
}

void FullScreenBars::PointerAt(const QPoint& global) {
  if (!active_) return;
  // The window's top edge: in full screen, the screen's.
  const int top = window_.mapToGlobal(QPoint(0, 0)).y();
  if (!shown_) {
    if (global.y() < top + kFullScreenRevealEdge) ShowBars(true);
    return;
  }
  // A menu of the bars is open: they stay until it closes.
  if (QApplication::activePopupWidget() != nullptr) return;
  if (global.y() > BarsBottom()) ShowBars(false);
}

void FullScreenBars::ShowBars(bool shown) {
  shown_ = shown;
  for (QWidget* bar : bars_) {
    if (bar != nullptr) bar->setVisible(shown);
  }
  // The bars take their places now, so the next move is measured against them.
  if (shown && window_.layout() != nullptr) window_.layout()->activate();
}

int FullScreenBars::BarsBottom() const {
  int bottom = window_.mapToGlobal(QPoint(0, 0)).y() + kFullScreenRevealEdge - 1;
  for (QWidget* bar : bars_) {
    if (bar != nullptr && bar->isVisible()) bottom = std::max(bottom, bar->mapToGlobal(QPoint(0, bar->height() - 1)).y());
  }
  return bottom;
}

}  // namespace quorvel
