/*
 * Draws the start-up picture in code and closes it by timer. The constructor only prepares the
 * single-shot timer; showEvent starts it, so the time counts from when the window is shown.
 * RunSplash blocks in exec() until the timeout accepts the dialog.
 */
#include "library/qt/splash_dlg.h"

#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QScreen>

#include "library/library_texts.h"
#include "platform/qt/entry_guard.h"

namespace quorvel {

CSplashDlg::CSplashDlg(QWidget* parent) : QDialog(parent, Qt::SplashScreen | Qt::FramelessWindowHint) {
  setFixedSize(240, 160);
  timer_.setSingleShot(true);
  timer_.setInterval(kSplashMilliseconds);
  connect(&timer_, &QTimer::timeout, this, platform::Guarded([this] { accept(); }));
}

void CSplashDlg::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    // On an available area of 1920 by 1040 at the origin the centres are (959, 519) and (119, 79),
    // so the window goes to (840, 440).
    move(screen->availableGeometry().center() - rect().center());
  }
  raise();
  activateWindow();
  timer_.start();
}

void CSplashDlg::paintEvent(QPaintEvent*) {
  QPainter p(this);
  QLinearGradient sky(0, 0, 0, height());
  sky.setColorAt(0, QColor(0x1d, 0x4e, 0x89));
  sky.setColorAt(1, QColor(0x9c, 0xc9, 0xe8));
  p.fillRect(rect(), sky);
  // An open book.
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(0x3d, 0x2b, 0x1f), 2));
  p.setBrush(QColor(0xfb, 0xf6, 0xe9));
  // The two pages mirror each other about x = 120, with 4 pixels between them for the spine.
  p.drawPolygon(QPolygonF({QPointF(30, 40), QPointF(118, 52), QPointF(118, 112), QPointF(30, 100)}));
  p.drawPolygon(QPolygonF({QPointF(210, 40), QPointF(122, 52), QPointF(122, 112), QPointF(210, 100)}));
  p.setPen(QPen(QColor(0x99, 0x99, 0x99), 1));
  for (int i = 0; i < 4; ++i) {
    // Each text line drops 9 pixels towards the spine, close to the slant of the page edges, and
    // lines are 11 pixels apart.
    p.drawLine(40, 56 + 11 * i, 108, 65 + 11 * i);
    p.drawLine(132, 65 + 11 * i, 200, 56 + 11 * i);
  }
  QFont font("Tahoma");
  font.setPixelSize(18);
  font.setBold(true);
  p.setFont(font);
  p.setPen(Qt::white);
  p.drawText(QRect(0, 118, width(), 30), Qt::AlignCenter, kLibraryCaption);
}

void RunSplash() {
  CSplashDlg splash;
  splash.exec();
}

}  // namespace quorvel
