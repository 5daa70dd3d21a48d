// While it lives, the navigator that opening a title runs opens the first
// chapter from the contents as soon as it shows, unless `enabled` is
// cleared for a test that drives the navigator itself.
#pragma once

#include <QApplication>
#include <QTimer>

#include "navigator/qt/index_dlg.h"

namespace quorvel::testing {

class NavigatorCloser {
 public:
  NavigatorCloser() {
    timer_.setInterval(10);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      if (!enabled) return;
      for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* dialog = dynamic_cast<CIndexDlg*>(w); dialog != nullptr && dialog->isVisible()) {
          dialog->ShowEntry(0);
          dialog->ContentsChosen(0);
        }
      }
    });
    timer_.start();
  }
  bool enabled = true;

 private:
  QTimer timer_;
};

}  // namespace quorvel::testing
