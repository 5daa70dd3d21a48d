/*
 * Paints the model's bitmap into the widget, at the rectangle it asks the model for on each paint,
 * and passes taps to onTap if the owner has set it.
 */
#include "library/qt/picture_control.h"

#include <QMouseEvent>
#include <QPainter>

#include "platform/qt/entry_guard.h"
#include "platform/qt/qt_device_context.h"

namespace quorvel {

PictureControl::PictureControl(const ImageDialogModel& model, bool widen, QWidget* parent)
    : QWidget(parent), model_(model), widen_(widen) {
  // Qt then clears nothing beforehand, so paintEvent must fill the whole widget itself.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void PictureControl::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), palette().window());
  platform::QtDeviceContext dc(painter);
  paintGuard_.Run([&] {
    const platform::Rect s = model_.PictureControl(widen_).stretch;
    model_.Dib().Draw(dc, s.left, s.top, s.Width(), s.Height());
  });
}

void PictureControl::mouseReleaseEvent(QMouseEvent* event) {
  platform::Guard([&] {
    const QPoint at = event->position().toPoint();
    // Qt sends the release to the widget that was pressed, even when the pointer has since left
    // it; such a release is dropped.
    if (onTap && rect().contains(at)) onTap(at.x(), at.y());
  });
}

}  // namespace quorvel
