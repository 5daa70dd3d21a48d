// Captions are never cut: a dialog and a message box with a short body and
// a long caption are widened to the caption when shown.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QFontMetrics>
#include <QMessageBox>
#include <QStyle>
#include <QTest>

#include "library/qt/fit_caption.h"

namespace quorvel {
namespace {

int CaptionWidth(const QWidget& w) {
  return QFontMetrics(QApplication::font("QMdiSubWindowTitleBar")).horizontalAdvance(w.windowTitle()) +
         4 * w.style()->pixelMetric(QStyle::PM_TitleBarHeight);
}

TEST(FitCaptionTest, EveryDialogShownIsAsWideAsItsCaption) {
  FitEveryCaption();
  const QString caption = "Quorvel Reader \u2014 a caption much longer than the message under it";
  QMessageBox box(QMessageBox::Information, caption, "Ok.", QMessageBox::Ok);
  box.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
  EXPECT_GE(box.width(), CaptionWidth(box));
  box.close();

  QDialog dialog;
  dialog.setWindowTitle("Title Properties of a title with a long name");
  dialog.resize(40, 40);
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  EXPECT_GE(dialog.width(), CaptionWidth(dialog));
}

}  // namespace
}  // namespace quorvel
