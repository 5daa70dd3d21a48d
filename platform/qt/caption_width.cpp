#include "platform/qt/caption_width.h"

#include <QApplication>
#include <QFontMetrics>
#include <QStyle>
#include <algorithm>

namespace quorvel::platform {

int CaptionWidth(const QWidget& window) {
  const QFontMetrics metrics(QApplication::font("QMdiSubWindowTitleBar"));
  const int buttons = 4 * window.style()->pixelMetric(QStyle::PM_TitleBarHeight);
  return metrics.horizontalAdvance(window.windowTitle()) + buttons;
}

void FitCaption(QWidget& window) { window.setMinimumWidth(std::max(window.minimumWidth(), CaptionWidth(window))); }

}  // namespace quorvel::platform
