// Acting on the modal dialog a call is about to open: the script runs on
// the dialog of type D as soon as it is shown (from the dialog's own event
// loop), or is reported missing when the call returns without one. WhenShown
// does the same for a dialog found by its window title.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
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

// Runs script on the first visible dialog with that window title, from the
// dialog's own event loop.
class WhenShown {
 public:
  WhenShown(QString title, std::function<void(QDialog&)> script)
      : title_(std::move(title)), script_(std::move(script)) {
    timer_.setInterval(10);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* dialog = qobject_cast<QDialog*>(w);
        if (dialog != nullptr && dialog->isVisible() && dialog->windowTitle() == title_) {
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
  QString title_;
  std::function<void(QDialog&)> script_;
  QTimer timer_;
  bool ran_ = false;
};

}  // namespace quorvel::testing
