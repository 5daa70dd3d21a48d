// The floor of the reader's start-up figure: the least a Qt Widgets program
// does to put a painted window on the screen. It prints "first-frame-ms N"
// (from the start of main to the end of the window's first paint) on
// standard error and exits 0, as the reader does with
// QUORVEL_FIRST_FRAME_EXIT=1; scripts/first-frame sets the two side by side.
#include <QApplication>
#include <QPainter>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace {

const auto gStart = std::chrono::steady_clock::now();

class PaintedWindow : public QWidget {
 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter(this).fillRect(rect(), QColor(0xfb, 0xf6, 0xe9));
    if (seen_) return;
    seen_ = true;
    QTimer::singleShot(0, [] {
      const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - gStart);
      std::fprintf(stderr, "first-frame-ms %lld\n", static_cast<long long>(ms.count()));
      std::fflush(stderr);
      std::_Exit(0);
    });
  }

 private:
  bool seen_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  PaintedWindow window;
  window.resize(640, 480);
  window.show();
  return QApplication::exec();
}
