// Full screen on the reader's window: the menu bar and the tool bar hide,
// show while the pointer is at the screen's top edge or over them (or one
// of their menus is open), hide again when it goes back to the page; the
// commands' keys work while they are hidden; leaving shows them for good.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <fstream>
#include <functional>
#include <memory>

#include "apps/reader/reader_main_window.h"
#include "maker/content_builder.h"
#include "maker/title_writer.h"
#include "platform/device_folder.h"
#include "tests/reader_qt/navigator_closer.h"
#include "view/reader/frame_commands.h"

namespace quorvel {
using namespace quorvel::reader;
namespace {

class FullScreenTest : public ::testing::Test {
 protected:
  FullScreenTest() {
    const std::string root = device.path().toStdString();
    platform::DeviceFolder::Open(root);
    maker::TitleDescription atlas;
    atlas.name = "Atlas";
    atlas.contents = {maker::ContentsNode::Chapter(0, "One")};
    maker::ContentBuilder text(4);
    for (int i = 0; i < 60; ++i) text.Paragraph().Text("Alpha paragraph " + std::to_string(i));
    atlas.chapters.push_back(text.Finish());
    const maker::Bytes bytes = maker::WriteTitle(atlas).file;
    std::ofstream(root + "/files/My Documents/Atlas.pdb", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    services = std::make_unique<ReaderServices>(root);
    window = std::make_unique<ReaderMainWindow>(*services);
    window->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    EXPECT_TRUE(window->Frame().ChooseAndOpenTitle("Atlas.pdb"));
    // The keys go to the active window.
    window->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
    toolbar = window->findChild<QToolBar*>();
  }

  QWidget* Client() { return window->ViewWidget().ClientArea(); }
  int ScreenTop() { return window->screen()->geometry().top(); }
  // Moves the pointer to a point of the screen, over whatever is there.
  void MoveTo(const QPoint& global) {
    QWidget* under = window->childAt(window->mapFromGlobal(global));
    if (under == nullptr) under = window.get();
    QTest::mouseMove(under, under->mapFromGlobal(global));
    QCoreApplication::processEvents();
  }
  void MoveToRow(int y) { MoveTo(QPoint(window->geometry().center().x(), ScreenTop() + y)); }
  void MoveOver(QWidget* widget) { MoveTo(widget->mapToGlobal(widget->rect().center())); }
  bool BarsShown() { return window->menuBar()->isVisible() && toolbar->isVisible(); }
  bool BarsHidden() { return !window->menuBar()->isVisible() && !toolbar->isVisible(); }
  void EnterByKey() {
    QTest::keyClick(Client(), Qt::Key_F11);
    QCoreApplication::processEvents();
    ASSERT_TRUE(window->isFullScreen());
    ASSERT_EQ(window->geometry(), window->screen()->geometry());
  }

  QTemporaryDir device;
  testing::NavigatorCloser navigator;
  std::unique_ptr<ReaderServices> services;
  std::unique_ptr<ReaderMainWindow> window;
  QToolBar* toolbar = nullptr;
};

TEST_F(FullScreenTest, TheBarsShowAtTheTopEdgeAndHideOnThePage) {
  ASSERT_NE(toolbar, nullptr);
  EnterByKey();
  EXPECT_TRUE(BarsHidden());
  const int middle = window->height() / 2;
  struct Step {
    const char* what;
    std::function<void()> move;
    bool shown;
  };
  const Step steps[] = {
      {"the page's middle", [&] { MoveToRow(middle); }, false},
      {"the row below the edge", [&] { MoveToRow(kFullScreenRevealEdge); }, false},
      {"the top edge", [&] { MoveToRow(0); }, true},
      {"over the menu bar", [&] { MoveOver(window->menuBar()); }, true},
      {"over the tool bar", [&] { MoveOver(toolbar); }, true},
      {"back on the page", [&] { MoveToRow(middle); }, false},
      {"the edge's last row", [&] { MoveToRow(kFullScreenRevealEdge - 1); }, true},
      {"just below the tool bar", [&] { MoveTo(toolbar->mapToGlobal(QPoint(5, toolbar->height() + 1))); }, false},
  };
  for (const Step& step : steps) {
    step.move();
    EXPECT_EQ(BarsShown(), step.shown) << step.what;
    EXPECT_EQ(BarsHidden(), !step.shown) << step.what;
    EXPECT_TRUE(window->isFullScreen()) << step.what;
  }
}

TEST_F(FullScreenTest, AnOpenMenuKeepsTheBarsUntilItCloses) {
  EnterByKey();
  MoveToRow(0);
  ASSERT_TRUE(BarsShown());
  QMenu* menu = window->menuBar()->actions().front()->menu();
  ASSERT_NE(menu, nullptr);
  menu->popup(window->menuBar()->mapToGlobal(QPoint(0, window->menuBar()->height())));
  QCoreApplication::processEvents();
  MoveToRow(window->height() / 2);
  EXPECT_TRUE(BarsShown());
  menu->close();
  QCoreApplication::processEvents();
  MoveToRow(window->height() / 2 + 10);  // a move: the pointer standing still tells nothing
  EXPECT_TRUE(BarsHidden());
}

TEST_F(FullScreenTest, KeysWorkWithTheBarsHiddenAndLeavingShowsThemForGood) {
  EnterByKey();
  ASSERT_TRUE(BarsHidden());
  // A command's key reaches it although its menu is hidden.
  const unsigned points = window->Frame().TextPoints();
  QTest::keyClick(Client(), Qt::Key_Plus, Qt::ControlModifier);
  EXPECT_GT(window->Frame().TextPoints(), points);
  QTest::keyClick(Client(), Qt::Key_F11);
  QCoreApplication::processEvents();
  EXPECT_FALSE(window->isFullScreen());
  EXPECT_TRUE(BarsShown());
  MoveToRow(window->height() / 2);
  EXPECT_TRUE(BarsShown());

  // Esc leaves too, with the bars shown or not.
  EnterByKey();
  MoveToRow(0);
  ASSERT_TRUE(BarsShown());
  QTest::keyClick(Client(), Qt::Key_Escape);
  QCoreApplication::processEvents();
  EXPECT_FALSE(window->isFullScreen());
  EXPECT_TRUE(BarsShown());

  // So does the desktop's own way out (a window manager's key).
  EnterByKey();
  ASSERT_TRUE(BarsHidden());
  window->showNormal();
  QCoreApplication::processEvents();
  EXPECT_TRUE(BarsShown());
  window->UpdateCommands();
  EXPECT_FALSE(window->Action(kCmdFullScreen)->isChecked());
  MoveToRow(window->height() / 2);
  EXPECT_TRUE(BarsShown());
}

}  // namespace
}  // namespace quorvel
