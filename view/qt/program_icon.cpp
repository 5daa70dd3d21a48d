#include "view/qt/program_icon.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace quorvel::reader {
namespace {

QPixmap DrawIcon(int size) {
  QPixmap pixmap(size, size);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.scale(size / 64.0, size / 64.0);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0x1f, 0x5f, 0xa8));
  p.drawRoundedRect(QRectF(2, 2, 60, 60), 12, 12);
  // Two pages, a spine between them.
  QPainterPath left, right;
  left.moveTo(32, 18);
  left.cubicTo(24, 13, 16, 13, 10, 16);
  left.lineTo(10, 48);
  left.cubicTo(16, 45, 24, 45, 32, 50);
  left.closeSubpath();
  right.moveTo(32, 18);
  right.cubicTo(40, 13, 48, 13, 54, 16);
  right.lineTo(54, 48);
  right.cubicTo(48, 45, 40, 45, 32, 50);
  right.closeSubpath();
  p.setBrush(QColor(0xfa, 0xf7, 0xee));
  p.drawPath(left);
  p.drawPath(right);
  p.setPen(QPen(QColor(0x9a, 0xa7, 0xb8), 1.6));
  for (int i = 0; i < 4; ++i) {
    const qreal y = 24 + i * 6;
    p.drawLine(QPointF(14, y), QPointF(28, y + 1.5));
    p.drawLine(QPointF(36, y + 1.5), QPointF(50, y));
  }
  return pixmap;
}

}  // namespace

QIcon ProgramIcon() {
  static const QIcon icon = [] {
    QIcon i;
    for (int size : {16, 24, 32, 48, 64, 128}) i.addPixmap(DrawIcon(size));
    return i;
  }();
  return icon;
}

}  // namespace quorvel::reader
