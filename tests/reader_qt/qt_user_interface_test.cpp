// Message boxes: the buttons and the answer for each kind of box.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QMessageBox>
#include <QTest>

#include "platform/qt/widgets/qt_user_interface.h"
#include "tests/reader_qt/modal_script.h"

namespace quorvel::platform {
namespace {

struct BoxCase {
  unsigned flags;
  QMessageBox::StandardButton click;  // NoButton: close the box instead
  int answer;
  QMessageBox::Icon icon;
};

TEST(QtUserInterface, EachBoxAnswersWithTheButtonChosen) {
  const BoxCase cases[] = {
      {kMbOk, QMessageBox::Ok, kIdOk, QMessageBox::NoIcon},
      {kMbOk | kMbIconError, QMessageBox::NoButton, kIdOk, QMessageBox::Critical},
      {kMbOkCancel | kMbIconWarning, QMessageBox::Cancel, kIdCancel, QMessageBox::Warning},
      {kMbOkCancel, QMessageBox::NoButton, kIdCancel, QMessageBox::NoIcon},
      {kMbYesNo | kMbIconQuestion, QMessageBox::Yes, kIdYes, QMessageBox::Question},
      {kMbYesNo | kMbIconInformation, QMessageBox::No, kIdNo, QMessageBox::Information},
      {kMbYesNo, QMessageBox::NoButton, kIdNo, QMessageBox::NoIcon},
  };
  QtUserInterface ui;
  for (const BoxCase& c : cases) {
    SCOPED_TRACE(c.flags);
    QString text, caption;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    testing::ModalScript<QMessageBox> script([&](QMessageBox& box) {
      text = box.text();
      caption = box.windowTitle();
      icon = box.icon();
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
  }
}

}  // namespace
}  // namespace quorvel::platform
