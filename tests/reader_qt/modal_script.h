// Acting on the modal dialog a call is about to open: the script runs on
// the dialog of type D as soon as it is shown (from the dialog's own event
// loop), or is reported missing when the call returns without one.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>
#include <functional>
#include <memory>

namespace quorvel::testing {

template <typename D>
class ModalScript {
 public:
  explicit ModalScript(std::function<void(D&)> script) : script_(std::move(script)) {
    timer_.setInterval(10);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* dialog = dynamic_cast<D*>(w); dialog != nullptr && dialog->isVisible()) {
          timer_.stop();
          ran_ = true;
          script_(*dialog);
          return;
        }
      }
    });
    timer_.start();
  }
  bool Ran() const { return ran_; }

 private:
  std::function<void(D&)> script_;
  QTimer timer_;
  bool ran_ = false;
};

}  // namespace quorvel::testing
