// Message boxes: the buttons and the answer for each kind of box; texts
// are plain text.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLabel>
#include <QPushButton>
#include <QMessageBox>
#include <QTest>

#include "platform/qt/qt_user_interface.h"
#include "tests/reader_qt/modal_script.h"

namespace quorvel::platform {
namespace {

struct BoxCase {
  unsigned flags;
  QMessageBox::StandardButton click;  // NoButton: close the box instead
  int answer;
  QMessageBox::Icon icon;
  QMessageBox::StandardButton defaultButton;
};

TEST(QtUserInterface, EachBoxAnswersWithTheButtonChosen) {
  const BoxCase cases[] = {
      {kMbOk, QMessageBox::Ok, kIdOk, QMessageBox::NoIcon, QMessageBox::Ok},
      {kMbOk | kMbIconError, QMessageBox::NoButton, kIdOk, QMessageBox::Critical, QMessageBox::Ok},
      {kMbOkCancel | kMbIconWarning, QMessageBox::Cancel, kIdCancel, QMessageBox::Warning, QMessageBox::Ok},
      {kMbOkCancel | 0x100, QMessageBox::NoButton, kIdCancel, QMessageBox::NoIcon, QMessageBox::Cancel},
      {kMbYesNo | kMbIconQuestion, QMessageBox::Yes, kIdYes, QMessageBox::Question, QMessageBox::Yes},
      {kMbYesNo | kMbIconInformation, QMessageBox::No, kIdNo, QMessageBox::Information, QMessageBox::Yes},
      {kMbYesNo | kMbIconQuestion | 0x100, QMessageBox::NoButton, kIdNo, QMessageBox::Question, QMessageBox::No},
  };
  QtUserInterface ui;
  for (const BoxCase& c : cases) {
    SCOPED_TRACE(c.flags);
    QString text, caption;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
    testing::ModalScript<QMessageBox> script([&](QMessageBox& box) {
      text = box.text();
      caption = box.windowTitle();
      icon = box.icon();
      if (box.defaultButton() != nullptr) defaultButton = box.standardButton(box.defaultButton());
      if (c.click == QMessageBox::NoButton) {
        box.reject();
      } else {
        ASSERT_NE(box.button(c.click), nullptr);
        box.button(c.click)->click();
      }
    });
    EXPECT_EQ(ui.MessageBox("Delete this title from your device?", "Library", c.flags), c.answer);
    EXPECT_TRUE(script.Ran());
    EXPECT_EQ(text, "Delete this title from your device?");
    EXPECT_EQ(caption, "Library");
    EXPECT_EQ(icon, c.icon);
    EXPECT_EQ(defaultButton, c.defaultButton);
  }
}

// A title's text (an index list's name) can hold markup: the box shows it
// as it is, and no link is made of it that a click would open.
TEST(QtUserInterface, MarkupInATextIsShownAsItIsAndMakesNoLink) {
  const QString markup = "<a href=file:/etc/passwd>X</a> is <b>not</b> a list";
  QtUserInterface ui;
  Qt::TextFormat format = Qt::AutoText;
  QList<QLabel*> labelsShowingIt;
  Qt::TextFormat labelFormat = Qt::AutoText;
  testing::ModalScript<QMessageBox> script([&](QMessageBox& box) {
    format = box.textFormat();
    for (QLabel* label : box.findChildren<QLabel*>()) {
      if (label->text() != markup) continue;
      labelsShowingIt.push_back(label);
      labelFormat = label->textFormat();  // plain text: no anchor, nothing to click
    }
    box.button(QMessageBox::Ok)->click();
  });
  ui.ReportError(markup.toStdString());
  ASSERT_TRUE(script.Ran());
  EXPECT_EQ(format, Qt::PlainText);
  ASSERT_EQ(labelsShowingIt.size(), 1);
  EXPECT_EQ(labelFormat, Qt::PlainText);
}

}  // namespace
}  // namespace quorvel::platform
