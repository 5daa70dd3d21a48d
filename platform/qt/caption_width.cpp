/*
 * Works out the width a caption needs and enforces it, through the minimum width of an ordinary
 * window or a spacer in a message box's grid. A property on the box remembers the width already
 * placed.
 */
#include "platform/qt/caption_width.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QSpacerItem>
#include <QStyle>
#include <algorithm>

namespace quorvel::platform {

namespace {

// The property naming the width of the strut a message box has been given.
constexpr char kCaptionRoom[] = "quorvelCaptionRoom";

}  // namespace

int CaptionWidth(const QWidget& window) {
  const QFontMetrics metrics(QApplication::font("QMdiSubWindowTitleBar"));
  // Room for four squares of the title bar's height: a 24-pixel bar adds 96 pixels.
  const int buttons = 4 * window.style()->pixelMetric(QStyle::PM_TitleBarHeight);
  return metrics.horizontalAdvance(window.windowTitle()) + buttons;
}

void FitCaption(QWidget& window) {
  const int width = CaptionWidth(window);
  if (auto* box = qobject_cast<QMessageBox*>(&window)) {
    auto* grid = qobject_cast<QGridLayout*>(box->layout());
    if (grid == nullptr) return;
    const QVariant placed = box->property(kCaptionRoom);
    if (placed.isValid() && placed.toInt() >= width) return;
    box->setProperty(kCaptionRoom, width);
    // The new last row spans all columns, and the layout owns the spacer.
    grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Minimum), grid->rowCount(), 0, 1,
                  grid->columnCount());
    return;
  }
  window.setMinimumWidth(std::max(window.minimumWidth(), width));
}

}  // namespace quorvel::platform
