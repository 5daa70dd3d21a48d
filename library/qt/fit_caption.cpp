#include "library/qt/fit_caption.h"

#include <QApplication>
#include <QFontMetrics>
#include <QStyle>
#include <algorithm>

namespace quorvel {

void FitCaption(QWidget& dialog) {
  const QFontMetrics metrics(QApplication::font("QMdiSubWindowTitleBar"));
  const int buttons = 4 * dialog.style()->pixelMetric(QStyle::PM_TitleBarHeight);
  dialog.setMinimumWidth(std::max(dialog.minimumWidth(), metrics.horizontalAdvance(dialog.windowTitle()) + buttons));
}

}  // namespace quorvel
