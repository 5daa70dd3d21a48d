#include "apps/reader/first_frame_probe.h"

#include <QEvent>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace quorvel {
namespace {

std::chrono::steady_clock::time_point gStart = std::chrono::steady_clock::now();

class FirstFrameFilter : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint && !seen_) {
      seen_ = true;
      // After this paint has been delivered: the frame is drawn then.
      QTimer::singleShot(0, [] {
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - gStart);
        std::fprintf(stderr, "first-frame-ms %lld\n", static_cast<long long>(ms.count()));
        std::fflush(stderr);
        // At once, whatever modal loop (the navigator, a message) runs.
        std::_Exit(0);
      });
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  bool seen_ = false;
};

}  // namespace

void MarkProgramStart() { gStart = std::chrono::steady_clock::now(); }

void WatchFirstFrame(QWidget& window) {
  const char* flag = std::getenv("QUORVEL_FIRST_FRAME_EXIT");
  if (!flag || std::strcmp(flag, "1") != 0) return;
  window.installEventFilter(new FirstFrameFilter(&window));
}

}  // namespace quorvel
