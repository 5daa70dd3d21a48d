// Every message box shown while it lives, answered at once and kept: its
// text, whether it asked a question, and how Qt read its text. A question
// is answered Yes, any other box with its default button.
#pragma once

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <string>
#include <vector>

namespace quorvel::testing {

class MessageBoxRecorder {
 public:
  struct Box {
    std::string text;
    bool question = false;
    Qt::TextFormat format = Qt::AutoText;
  };

  MessageBoxRecorder() {
    timer_.setInterval(5);
    QObject::connect(&timer_, &QTimer::timeout, [this] { AnswerShown(); });
    timer_.start();
  }

  // The texts of the boxes that were not questions (reports).
  std::vector<std::string> Reports() const {
    std::vector<std::string> texts;
    for (const Box& b : boxes)
      if (!b.question) texts.push_back(b.text);
    return texts;
  }

  std::vector<Box> boxes;

 private:
  void AnswerShown() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      auto* box = qobject_cast<QMessageBox*>(w);
      // A property marks a box answered (a later box may have its address).
      if (box == nullptr || !box->isVisible() || box->property("recorded").toBool()) continue;
      box->setProperty("recorded", true);
      const bool question = box->button(QMessageBox::Yes) != nullptr;
      boxes.push_back({box->text().toStdString(), question, box->textFormat()});
      QAbstractButton* answer = question ? box->button(QMessageBox::Yes) : box->defaultButton();
      if (answer == nullptr) answer = box->escapeButton();
      if (answer != nullptr) answer->click();
      else box->reject();
    }
  }

  QTimer timer_;
};

}  // namespace quorvel::testing
