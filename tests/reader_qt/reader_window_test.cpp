// The reader's main window on a temporary device: the Open Title dialog's
// choice opens the title and the view paints its first chapter; keys,
// taps, the scroll bar and the menu commands move through it.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QImage>
#include <QListWidget>
#include <QScreen>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include <fstream>
#include <memory>

#include "library/qt/link_list_popup.h"
#include "library/settings_store.h"
#include "library/qt/open_title_dlg.h"
#include "library/qt/title_file_chooser.h"
#include "view/qt/help_window.h"
#include "apps/reader/reader_main_window.h"
#include "maker/content_builder.h"
#include "maker/title_writer.h"
#include "tests/reader_qt/modal_script.h"
#include "tests/reader_qt/navigator_closer.h"
#include "view/reader/frame_commands.h"
#include "view/render/layout.h"

namespace quorvel {
using namespace quorvel::reader;
namespace {

using maker::ContentBuilder;
using maker::ContentsNode;
using testing::ModalScript;

void WriteFile(const std::string& hostPath, const maker::Bytes& bytes) {
  std::ofstream out(hostPath, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void WriteTitleFile(const std::string& hostPath, const maker::TitleDescription& d) {
  WriteFile(hostPath, maker::WriteTitle(d).file);
}

// Pixels darker than mid grey in the band of the image from y on.
int DarkPixelsBelow(const QImage& image, int y) {
  int dark = 0;
  for (int row = y; row < image.height(); ++row) {
    for (int x = 0; x < image.width(); ++x) {
      if (qGray(image.pixel(x, row)) < 128) ++dark;
    }
  }
  return dark;
}

// The line of the chapter shown that holds the first byte of text.
int LineOfText(const CReaderView& view, std::string_view text) {
  const LaidOutChapter& c = *view.Chapter();
  const size_t at = c.TextView().find(text);
  EXPECT_NE(at, std::string_view::npos) << text;
  return LineOfOffset(c, static_cast<long>(at));
}

class ReaderWindowTest : public ::testing::Test {
 protected:
  ReaderWindowTest() {
    const std::string root = device.path().toStdString();
    platform::DeviceFolder::Open(root);
    const std::string docs = root + "/files/My Documents/";

    maker::TitleDescription atlas;
    atlas.name = "Atlas";
    atlas.contents = {ContentsNode::Section(
      "Atlas", {ContentsNode::Chapter(0, "the ROYAL navy"), ContentsNode::Chapter(1, "Second")})};
    ContentBuilder first(4);
    for (int i = 0; i < 120; ++i) {
      first.Paragraph();
      if (i == 50) first.Target({"far", "Far down", 1});
      first.Text("Alpha paragraph " + std::to_string(i));
    }
    first.Paragraph().Link({.text = "On to Second", .chapter = "2", .kind = 2});
    atlas.chapters.push_back(first.Finish());
    atlas.chapters.push_back(ContentBuilder(4).Paragraph().Text("Beta text").Finish());
    WriteTitleFile(docs + "Atlas.pdb", atlas);

    maker::TitleDescription birds = atlas;
    birds.name = "Birds";
    WriteTitleFile(docs + "Birds.pdb", birds);

    // Outside the title folders until the library is updated.
    QDir(QString::fromStdString(root + "/files")).mkpath("Storage Card/Books");
    maker::TitleDescription comets = atlas;
    comets.name = "Comets";
    WriteTitleFile(root + "/files/Storage Card/Books/Comets.pdb", comets);

    services = std::make_unique<ReaderServices>(root);
    // The handheld's page: these tests count its pixels and lines.
    WriteReadingSettings(services->registry, ReadingSettings::OfPreset(PresetKind::kHandheld));
    window = std::make_unique<ReaderMainWindow>(*services);
    window->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  }

  // Runs the open flow, choosing the listed title named `name`.
  bool OpenChoosing(const QString& name) {
    ModalScript<COpenTitleDlg> script([name](COpenTitleDlg& dialog) {
      const auto found = dialog.List()->findItems(name, Qt::MatchExactly);
      ASSERT_EQ(found.size(), 1);
      QTest::mouseClick(dialog.List()->viewport(), Qt::LeftButton, {},
                        dialog.List()->visualItemRect(found.front()).center());
    });
    const bool opened = window->Frame().ChooseAndOpenTitle();
    EXPECT_TRUE(script.Ran());
    return opened;
  }

  QWidget* Client() { return window->ViewWidget().ClientArea(); }
  CReaderView& View() { return window->Frame().View(); }
  QImage Grab() { return Client()->grab().toImage(); }
  // What the screen shows of the view's client area (the pixels a scroll
  // moved included), after the pending paints.
  QImage Shown() {
    QCoreApplication::processEvents();
    const QPoint at = Client()->mapTo(window.get(), QPoint(0, 0));
    const QImage all = window->screen()->grabWindow(window->winId()).toImage();
    return all.copy(QRect(at, Client()->size())).convertToFormat(QImage::Format_RGB32);
  }
  // Runs a command as a click on its menu item does: the menu has just
  // been updated.
  void Trigger(int command) {
    window->UpdateCommands();
    window->Action(command)->trigger();
  }
  bool Enabled(int command) {
    window->UpdateCommands();
    return window->Action(command)->isEnabled();
  }

  QTemporaryDir device;
  testing::NavigatorCloser navigator;  // opening a title opens its first chapter
  std::unique_ptr<ReaderServices> services;
  std::unique_ptr<ReaderMainWindow> window;
};

TEST_F(ReaderWindowTest, StartsAsAPortraitWindowWithTheProgramsCaptionAndNoTitle) {
  EXPECT_EQ(window->windowTitle(), "Quorvel Reader");
  const QRect free = window->screen()->availableGeometry();
  EXPECT_EQ(window->size(), QSize(std::min(kReaderWidth, free.width()), std::min(kReaderHeight, free.height())));
  EXPECT_TRUE(free.contains(window->geometry().center()));
  EXPECT_FALSE(window->windowIcon().isNull());
  EXPECT_FALSE(Enabled(kCmdNextChapter));
  EXPECT_FALSE(Enabled(kCmdGotoNavigator));
  EXPECT_TRUE(Enabled(kCmdOpen));
  EXPECT_TRUE(Enabled(kCmdAbout));
  EXPECT_EQ(window->Action(kCmdOpen)->shortcut(), QKeySequence("Ctrl+O"));
  EXPECT_EQ(window->Action(kCmdCopy)->shortcut(), QKeySequence("Ctrl+C"));
}

// Whether every button of the tool bar shows a picture (some pixel drawn).
bool ToolbarPicturesDrawn(QToolBar& toolbar) {
  for (QAction* action : toolbar.actions()) {
    if (action->isSeparator()) continue;
    const QImage image = action->icon().pixmap(16, 16).toImage();
    bool drawn = false;
    for (int y = 0; y < image.height() && !drawn; ++y) {
      for (int x = 0; x < image.width() && !drawn; ++x) drawn = qAlpha(image.pixel(x, y)) != 0;
    }
    if (!drawn) return false;
  }
  return !toolbar.actions().isEmpty();
}

// The tool bar's pictures wait for LoadPictures (which the start calls
// after the first frame): until then its buttons are blank, in the same
// places, and afterwards every one has its picture.
TEST_F(ReaderWindowTest, TheToolBarsPicturesComeWhenLoadedInTheirPlaces) {
  QToolBar* toolbar = window->findChild<QToolBar*>();
  ASSERT_NE(toolbar, nullptr);
  EXPECT_FALSE(ToolbarPicturesDrawn(*toolbar));
  const QSize blank = toolbar->sizeHint();
  window->LoadPictures();
  EXPECT_TRUE(ToolbarPicturesDrawn(*toolbar));
  window->LoadPictures();
  EXPECT_TRUE(ToolbarPicturesDrawn(*toolbar));
  EXPECT_EQ(toolbar->sizeHint(), blank);
}

// Add to Favorites adds the open title's chapter: without a title its menu
// item and its toolbar button are disabled, and they follow the title
// without being asked.
TEST_F(ReaderWindowTest, AddToFavoritesIsDisabledUntilATitleIsOpen) {
  auto* toolbar = window->findChild<QToolBar*>();
  ASSERT_NE(toolbar, nullptr);
  QAction* add = window->Action(kCmdAddToFavorites);
  ASSERT_NE(add, nullptr);
  QWidget* button = toolbar->widgetForAction(add);
  ASSERT_NE(button, nullptr);
  EXPECT_FALSE(add->isEnabled());
  EXPECT_FALSE(button->isEnabled());
  ASSERT_TRUE(OpenChoosing("Atlas"));
  QCoreApplication::processEvents();
  EXPECT_TRUE(add->isEnabled());
  EXPECT_TRUE(button->isEnabled());
}

TEST_F(ReaderWindowTest, TheNextRunHasTheSizeAndPlaceTheWindowHadWhenItClosed) {
  window->resize(300, 410);
  window->move(40, 30);
  QCoreApplication::processEvents();
  const QRect before = window->geometry();
  window->close();
  window.reset();
  window = std::make_unique<ReaderMainWindow>(*services);
  window->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  EXPECT_EQ(window->geometry(), before);
}

TEST_F(ReaderWindowTest, TheChosenTitleIsOpenedAndItsFirstChapterPainted) {
  ASSERT_TRUE(OpenChoosing("Atlas"));
  EXPECT_EQ(window->windowTitle(), "Atlas");
  EXPECT_EQ(window->Frame().Chapter(), 0);
  ASSERT_TRUE(View().HasChapter());
  EXPECT_EQ(View().HeaderText(), u"The Royal Navy");
  EXPECT_EQ(View().TopLine(), 0);
  QCoreApplication::processEvents();
  // Text below the header: the lines of the chapter.
  EXPECT_GT(DarkPixelsBelow(Grab(), 22), 200);
  // The scroll bar covers the chapter's lines.
  EXPECT_EQ(window->ViewWidget().ScrollBar()->maximum(), View().RangeMax());
  EXPECT_GT(View().RangeMax(), View().LinesPerPage());
}

TEST_F(ReaderWindowTest, KeysTapsAndTheScrollBarMoveTheTopLine) {
  ASSERT_TRUE(OpenChoosing("Atlas"));
  const int page = View().LinesPerPage() - 1;
  ASSERT_GT(page, 0);
  const QImage before = Grab();

  QTest::keyClick(Client(), Qt::Key_PageDown);
  EXPECT_EQ(View().TopLine(), page);
  EXPECT_EQ(window->ViewWidget().ScrollBar()->value(), page);
  QCoreApplication::processEvents();
  EXPECT_NE(Grab(), before);

  // Up and Down page too (ActionButton absent reads as 1).
  QTest::keyClick(Client(), Qt::Key_Up);
  EXPECT_EQ(View().TopLine(), 0);

  // A tap on the lower half pages down, on the upper half up.
  QTest::mouseClick(Client(), Qt::LeftButton, {}, QPoint(60, Client()->height() - 10));
  EXPECT_EQ(View().TopLine(), page);
  QTest::mouseClick(Client(), Qt::LeftButton, {}, QPoint(60, 40));
  EXPECT_EQ(View().TopLine(), 0);

  window->ViewWidget().ScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
  EXPECT_EQ(View().TopLine(), 1);
  EXPECT_EQ(window->ViewWidget().ScrollBar()->sliderPosition(), 1);
  window->ViewWidget().ScrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
  EXPECT_EQ(View().TopLine(), 1 + page);

  // Dragging the thumb counts only when it is let go.
  QScrollBar* bar = window->ViewWidget().ScrollBar();
  bar->setSliderDown(true);
  bar->setSliderPosition(7);
  EXPECT_EQ(View().TopLine(), 1 + page);
  bar->setSliderDown(false);
  EXPECT_EQ(View().TopLine(), 7);
  window->ViewWidget().ScrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
  EXPECT_EQ(View().TopLine(), 7 + page);

  // The bar's context menu: "Scroll here" sets the value, "Bottom" and
  // "Top" trigger their actions; each moves the text.
  bar->setValue(4);
  EXPECT_EQ(View().TopLine(), 4);
  bar->triggerAction(QAbstractSlider::SliderToMaximum);
  EXPECT_EQ(View().TopLine(), View().RangeMax());  // the last line at the bottom
  EXPECT_EQ(bar->value(), View().TopLine());
  bar->triggerAction(QAbstractSlider::SliderToMinimum);
  EXPECT_EQ(View().TopLine(), 0);
  EXPECT_EQ(bar->value(), 0);
  View().SetTopLine(1 + page);

  // A wheel notch down, over the text and over the bar, then one up.
  const int lines = QApplication::wheelScrollLines();
  const auto wheel = [](QWidget* target, int delta) {
    QWheelEvent event(QPointF(5, 100), target->mapToGlobal(QPointF(5, 100)), QPoint(), QPoint(0, delta),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(target, &event);
  };
  wheel(Client(), -120);
  EXPECT_EQ(View().TopLine(), 1 + page + lines);
  wheel(window->ViewWidget().ScrollBar(), -120);
  EXPECT_EQ(View().TopLine(), 1 + page + 2 * lines);
  wheel(Client(), 60);
  EXPECT_EQ(View().TopLine(), 1 + page + 2 * lines) << "half a notch waits for the other half";
  wheel(Client(), 60);
  EXPECT_EQ(View().TopLine(), 1 + page + lines);
}

TEST_F(ReaderWindowTest, DesktopKeysPageJumpBackAndReachTheChaptersEnds) {
  ASSERT_TRUE(OpenChoosing("Atlas"));
  const int page = View().LinesPerPage() - 1;
  struct Case {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    int top;
  };
  const Case cases[] = {
      {Qt::Key_Space, Qt::NoModifier, page},     {Qt::Key_Space, Qt::ShiftModifier, 0},
      {Qt::Key_Right, Qt::NoModifier, page},     {Qt::Key_Left, Qt::NoModifier, 0},
      {Qt::Key_End, Qt::NoModifier, -1},         {Qt::Key_Home, Qt::NoModifier, 0},
  };
  for (const Case& c : cases) {
    QTest::keyClick(Client(), c.key, c.modifiers);
    EXPECT_EQ(View().TopLine(), c.top < 0 ? View().RangeMax() : c.top) << c.key;
  }
  // The range ends with the last line at the bottom of the page.
  EXPECT_EQ(View().RangeMax(), GetLineCount(*View().Chapter()) - View().LinesPerPage());

  // Alt+Left jumps back from a place gone to (as a bookmark goes).
  View().SetTopLine(3);
  const long left = View().GetTopOffset();
  window->Frame().GoToPlace(u"Atlas", u"Second", 1, 0);
  ASSERT_EQ(window->Frame().Chapter(), 1);
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  QTest::keyClick(Client(), Qt::Key_Left, Qt::AltModifier);
  EXPECT_EQ(window->Frame().Chapter(), 0);
  EXPECT_EQ(View().GetTopOffset(), left);
}

TEST_F(ReaderWindowTest, CopyModeShowsItsCheckAStatusLineAndATextCursor) {
  ASSERT_TRUE(OpenChoosing("Atlas"));
  auto* status = window->findChild<QLabel*>("copyMode");
  ASSERT_NE(status, nullptr);
  EXPECT_TRUE(status->isHidden());
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  QTest::keyClick(Client(), Qt::Key_C, Qt::ControlModifier);
  QCoreApplication::processEvents();
  EXPECT_TRUE(window->Frame().CopyMode());
  EXPECT_FALSE(status->isHidden());
  EXPECT_EQ(Client()->cursor().shape(), Qt::IBeamCursor);
  QAction* copy = nullptr;
  for (QAction* a : window->findChildren<QAction*>()) {
    if (a->text() == "&Copy") copy = a;
  }
  ASSERT_NE(copy, nullptr);
  EXPECT_TRUE(copy->isCheckable());
  EXPECT_TRUE(copy->isChecked());
  // A tap copies and ends copy mode: the signs go.
  QTest::mouseClick(Client(), Qt::LeftButton, {}, QPoint(60, 30));
  QCoreApplication::processEvents();
  EXPECT_FALSE(window->Frame().CopyMode());
  EXPECT_TRUE(status->isHidden());
  EXPECT_EQ(Client()->cursor().shape(), Qt::ArrowCursor);
  EXPECT_FALSE(copy->isChecked());
}

TEST_F(ReaderWindowTest, ScrollingOneLineMovesTheTextButNotTheHeader) {
  ASSERT_TRUE(OpenChoosing("Atlas"));
  const QImage before = Shown();
  window->ViewWidget().ScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
  ASSERT_EQ(View().TopLine(), 1);
  const QImage after = Shown();
  ASSERT_FALSE(after.isNull());
  EXPECT_EQ(after, Grab().convertToFormat(QImage::Format_RGB32)) << "the screen shows what a full paint would";
  const int h = View().LineHeight();
  const QRect header(0, 0, before.width(), 20);
  EXPECT_EQ(after.copy(header), before.copy(header));
  // The second line is now where the first was.
  const QRect firstLine(0, 20, before.width(), h);
  EXPECT_EQ(after.copy(firstLine), before.copy(firstLine.translated(0, h)));
}

TEST_F(ReaderWindowTest, ChapterCommandsFollowTheirEnableRules) {
  ASSERT_TRUE(OpenChoosing("Atlas"));
  EXPECT_FALSE(Enabled(kCmdPreviousChapter));
  EXPECT_TRUE(Enabled(kCmdNextChapter));
  Trigger(kCmdNextChapter);
  EXPECT_EQ(window->Frame().Chapter(), 1);
  EXPECT_TRUE(View().HasChapter());
  EXPECT_EQ(View().ChapterName(), u"Second");
  EXPECT_EQ(View().HeaderText(), u"Second");
  EXPECT_TRUE(Enabled(kCmdPreviousChapter));
  EXPECT_FALSE(Enabled(kCmdNextChapter));
  Trigger(kCmdPreviousChapter);
  EXPECT_EQ(window->Frame().Chapter(), 0);
}

// The link list popup: what a script taps in the popup shown.
std::unique_ptr<ModalScript<CLinkListPopup>> ChooseFromPopup(const QString& label) {
  return std::make_unique<ModalScript<CLinkListPopup>>([label](CLinkListPopup& popup) {
    const auto found = popup.List()->findItems(label, Qt::MatchExactly);
    if (found.size() != 1) {
      ADD_FAILURE() << "no " << label.toStdString() << " in the popup";
      popup.Cancel()->click();
      return;
    }
    QTest::mouseClick(popup.List()->viewport(), Qt::LeftButton, {},
                      popup.List()->visualItemRect(found.front()).center());
  });
}

TEST_F(ReaderWindowTest, TheHeaderAndResourceNavigationOfferTheChaptersLinksInAPopup) {
  ASSERT_TRUE(OpenChoosing("Atlas"));
  ASSERT_TRUE(View().HeaderQuickLinks());

  // A tap on the header: the chapter's kind-1 targets.
  auto quick = ChooseFromPopup("Far down");
  QTest::mouseClick(Client(), Qt::LeftButton, {}, QPoint(30, 8));
  EXPECT_TRUE(quick->Ran());
  EXPECT_EQ(View().TopLine(), LineOfText(View(), "Alpha paragraph 50"));

  // Resource Navigation: its kind-2 links; the link is followed.
  ASSERT_TRUE(Enabled(kCmdResourceNavigation));
  auto resource = ChooseFromPopup("On to Second");
  Trigger(kCmdResourceNavigation);
  EXPECT_TRUE(resource->Ran());
  EXPECT_EQ(window->Frame().Chapter(), 1);
  ASSERT_TRUE(Enabled(kCmdGotoLastPosition));
  Trigger(kCmdGotoLastPosition);
  EXPECT_EQ(window->Frame().Chapter(), 0);
}

// Away from the screen's origin the popup still opens at the header
// tapped, not at twice the window's offset.
TEST_F(ReaderWindowTest, TheQuickNavigationPopupOpensAtTheHeaderWhereverTheWindowIs) {
  ASSERT_TRUE(OpenChoosing("Atlas"));
  window->move(561, 200);
  QCoreApplication::processEvents();
  ASSERT_EQ(window->pos(), QPoint(561, 200));
  QPoint popupAt;
  ModalScript<CLinkListPopup> script([&](CLinkListPopup& popup) {
    popupAt = popup.geometry().topLeft();
    popup.Cancel()->click();
  });
  QTest::mouseClick(Client(), Qt::LeftButton, {}, QPoint(30, 8));
  ASSERT_TRUE(script.Ran());
  const QPoint header = Client()->mapToGlobal(QPoint(0, 0));
  EXPECT_EQ(popupAt, header + QPoint(20, 20));
}

TEST_F(ReaderWindowTest, CommandsFollowTheFramesStateWithoutBeingAsked) {
  ASSERT_TRUE(OpenChoosing("Atlas"));
  QCoreApplication::processEvents();
  QAction* next = window->Action(kCmdNextChapter);
  QAction* back = window->Action(kCmdGotoLastPosition);
  ASSERT_TRUE(next->isEnabled());
  EXPECT_FALSE(back->isEnabled());
  // Keys reach the view, not a command: the bar learns of the change when
  // the loop next runs.
  QTest::keyClick(Client(), Qt::Key_PageDown, Qt::ControlModifier);  // the next (last) chapter
  QCoreApplication::processEvents();
  EXPECT_EQ(window->Frame().Chapter(), 1);
  EXPECT_FALSE(next->isEnabled());
  View().PushPosition();
  QCoreApplication::processEvents();
  EXPECT_TRUE(back->isEnabled());
}

TEST_F(ReaderWindowTest, HelpTopicsAndF1ShowTheHelpWindowOnce) {
  EXPECT_EQ(window->Action(kCmdHelpTopics)->shortcut(), QKeySequence("F1"));
  Trigger(kCmdHelpTopics);
  QCoreApplication::processEvents();
  const auto windows = window->findChildren<QDialog*>("quorvelHelpWindow");
  ASSERT_EQ(windows.size(), 1);
  QDialog* help = windows.front();
  EXPECT_TRUE(help->isVisible());
  EXPECT_FALSE(help->isModal());
  EXPECT_EQ(help->windowTitle(), kHelpCaption);
  const auto* text = help->findChild<QTextBrowser*>();
  ASSERT_NE(text, nullptr);
  for (const char* topic : {"Opening a title", "Links", "Text size", "Title folders", "Ctrl+O"}) {
    EXPECT_TRUE(text->toPlainText().contains(topic)) << topic;
  }
  help->close();
  Trigger(kCmdHelpTopics);  // again: the same window comes back
  EXPECT_EQ(window->findChildren<QDialog*>("quorvelHelpWindow").size(), 1);
  EXPECT_TRUE(help->isVisible());
}

TEST_F(ReaderWindowTest, CopyModeCopiesTheTappedParagraphAndEnds) {
  ASSERT_TRUE(OpenChoosing("Atlas"));
  QGuiApplication::clipboard()->setText("older");
  Trigger(kCmdCopy);
  window->UpdateCommands();
  EXPECT_TRUE(window->Action(kCmdCopy)->isChecked());
  const int h = View().LineHeight();
  QTest::mouseClick(Client(), Qt::LeftButton, {}, QPoint(20, 20 + h / 2));
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "Alpha paragraph 0");
  EXPECT_FALSE(window->Frame().CopyMode());
  EXPECT_EQ(View().TopLine(), 0);
}

TEST_F(ReaderWindowTest, CancellingTheOpenTitleDialogEndsTheProgram) {
  ModalScript<COpenTitleDlg> script([](COpenTitleDlg& dialog) { dialog.reject(); });
  EXPECT_FALSE(window->Frame().ChooseAndOpenTitle());
  EXPECT_TRUE(script.Ran());
  EXPECT_TRUE(window->Frame().QuitRequested());
  EXPECT_FALSE(View().HasChapter());
}

TEST_F(ReaderWindowTest, CancellingTheOpenCommandWhileReadingGoesBackToTheTitle) {
  ASSERT_TRUE(OpenChoosing("Atlas"));
  ModalScript<COpenTitleDlg> script([](COpenTitleDlg& dialog) { dialog.reject(); });
  QTimer::singleShot(0, [this] { Trigger(kCmdOpen); });
  QTimer::singleShot(300, [] { QCoreApplication::exit(7); });  // the loop goes on after the cancel
  EXPECT_EQ(QApplication::exec(), 7);
  EXPECT_TRUE(script.Ran());
  EXPECT_FALSE(window->Frame().QuitRequested());
  EXPECT_EQ(window->windowTitle(), "Atlas");
  EXPECT_TRUE(View().HasChapter());
}

// The list has the focus when the dialog opens and selects its first
// title: Return opens it, no Tab or click needed.
TEST_F(ReaderWindowTest, OpenTitleSelectsTheFirstRowAndReturnOpensIt) {
  ModalScript<COpenTitleDlg> script([](COpenTitleDlg& dialog) {
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    ASSERT_EQ(QApplication::focusWidget(), dialog.List());
    EXPECT_EQ(dialog.SelectedRow(), 0);
    const auto* buttons = dialog.findChild<QDialogButtonBox*>();
    ASSERT_NE(buttons, nullptr);
    EXPECT_TRUE(buttons->button(QDialogButtonBox::Ok)->isEnabled());
    QTest::keyClick(dialog.List(), Qt::Key_Down);
    QTest::keyClick(dialog.List(), Qt::Key_Return);
  });
  ASSERT_TRUE(window->Frame().ChooseAndOpenTitle());
  EXPECT_TRUE(script.Ran());
  EXPECT_EQ(window->windowTitle(), "Birds");
}

// A device without titles: no empty list and no quitting; the page says
// how to add titles and the menus work.
TEST_F(ReaderWindowTest, AnEmptyDeviceKeepsTheWindowWithAPageThatSaysHowToAddTitles) {
  const QString docs = device.path() + "/files/My Documents/";
  ASSERT_TRUE(QFile::remove(docs + "Atlas.pdb"));
  ASSERT_TRUE(QFile::remove(docs + "Birds.pdb"));
  ModalScript<COpenTitleDlg> none([](COpenTitleDlg& dialog) { dialog.reject(); });
  EXPECT_FALSE(window->Frame().ChooseAndOpenTitle());
  EXPECT_FALSE(none.Ran());
  EXPECT_FALSE(window->Frame().QuitRequested());
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(window->windowTitle(), "Quorvel Reader");
  EXPECT_TRUE(window->ViewWidget().EmptyText().contains("File > Open File"));
  EXPECT_TRUE(window->ViewWidget().EmptyText().contains("Receive"));
  EXPECT_TRUE(window->ViewWidget().EmptyText().contains("Shelvane"));
  // The text is on the page.
  EXPECT_GT(DarkPixelsBelow(Grab(), View().HeaderRect().bottom), 100);
  EXPECT_FALSE(View().HeaderQuickLinks());  // no quick-links icon without a title
  window->UpdateCommands();
  EXPECT_TRUE(window->Action(kCmdReceive)->isEnabled());
  EXPECT_TRUE(window->Action(kCmdOpenFile)->isEnabled());
  EXPECT_TRUE(window->Action(kCmdOpen)->isEnabled());
}

// The placement is stored in device-independent pixels and a stored one
// larger than the screen, or off it, is clamped to it.
TEST_F(ReaderWindowTest, TheWindowComesBackWhereItWasAndInsideTheScreen) {
  window->resize(420, 500);
  window->move(130, 60);
  QCoreApplication::processEvents();
  window->SavePlacement();
  EXPECT_EQ(ReadSettingText(services->registry, kPreferencesSection, kWindowPlacementValue, u""),
            u"130,60,420,500,0");
  window.reset();
  window = std::make_unique<ReaderMainWindow>(*services);
  window->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  EXPECT_EQ(window->pos(), QPoint(130, 60));
  EXPECT_EQ(window->size(), QSize(420, 500));

  WriteSettingText(services->registry, kPreferencesSection, kWindowPlacementValue, u"5000,4000,9000,9000,0");
  window.reset();
  window = std::make_unique<ReaderMainWindow>(*services);
  window->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  const QRect screen = window->screen()->availableGeometry();
  EXPECT_TRUE(screen.contains(window->geometry())) << window->geometry().x() << "," << window->geometry().y();
}

TEST_F(ReaderWindowTest, ATitleThatCannotBeOpenedIsReportedAndTheListComesBack) {
  // The name in the file's database header reads; its records do not.
  maker::TitleDescription broken;
  broken.name = "Broken";
  broken.contents = {ContentsNode::Chapter(0, "Only")};
  broken.chapters.push_back(ContentBuilder(4).Paragraph().Text("never shown").Finish());
  maker::Bytes bytes = maker::WriteTitle(broken).file;
  bytes.resize(bytes.size() / 2);
  WriteFile(device.path().toStdString() + "/files/My Documents/Broken.pdb", bytes);

  QString reported;
  std::unique_ptr<ModalScript<QMessageBox>> report;
  std::unique_ptr<ModalScript<COpenTitleDlg>> again;
  ModalScript<COpenTitleDlg> first([&](COpenTitleDlg& dialog) {
    report = std::make_unique<ModalScript<QMessageBox>>([&](QMessageBox& box) {
      reported = box.text();
      box.button(QMessageBox::Ok)->click();
    });
    again = std::make_unique<ModalScript<COpenTitleDlg>>([](COpenTitleDlg& d) { d.reject(); });
    dialog.ChooseRow(dialog.List()->row(dialog.List()->findItems("Broken", Qt::MatchExactly).front()));
  });
  EXPECT_FALSE(window->Frame().ChooseAndOpenTitle());
  EXPECT_TRUE(first.Ran());
  ASSERT_TRUE(report && report->Ran());
  EXPECT_TRUE(reported.contains("Broken.pdb")) << reported.toStdString();
  EXPECT_TRUE(again->Ran()) << "the list came back";
  EXPECT_FALSE(window->Frame().HasTitle());
  EXPECT_EQ(window->windowTitle(), "Quorvel Reader");
}

TEST_F(ReaderWindowTest, DeletingTheOpenTitleInItsPropertiesBringsTheListBackWithoutIt) {
  ASSERT_TRUE(OpenChoosing("Atlas"));
  QStringList shown, listed;
  std::unique_ptr<ModalScript<QMessageBox>> yes;
  std::unique_ptr<ModalScript<COpenTitleDlg>> list;
  ModalScript<QDialog> properties([&](QDialog& dialog) {
    for (QLabel* label : dialog.findChildren<QLabel*>()) shown << label->text();
    yes = std::make_unique<ModalScript<QMessageBox>>([](QMessageBox& box) { box.button(QMessageBox::Yes)->click(); });
    list = std::make_unique<ModalScript<COpenTitleDlg>>([&](COpenTitleDlg& d) {
      for (int i = 0; i < d.List()->count(); ++i) listed << d.List()->item(i)->text();
      d.reject();
    });
    for (QPushButton* button : dialog.findChildren<QPushButton*>()) {
      if (button->text() == "&Delete") button->click();
    }
  });
  Trigger(kCmdProperties);
  EXPECT_TRUE(properties.Ran());
  EXPECT_TRUE(shown.contains("Atlas")) << shown.join(",").toStdString();
  EXPECT_TRUE(shown.contains("2"));
  ASSERT_TRUE(yes && yes->Ran());
  ASSERT_TRUE(list->Ran());
  EXPECT_EQ(listed, QStringList({"Birds"}));
  EXPECT_FALSE(QFile::exists(device.path() + "/files/My Documents/Atlas.pdb"));
  // Cancelling the list keeps the window, without a title.
  EXPECT_FALSE(window->Frame().QuitRequested());
  EXPECT_FALSE(window->Frame().HasTitle());
  EXPECT_FALSE(View().HasChapter());
}

TEST_F(ReaderWindowTest, TheIconButtonSearchesTheDeviceAndListsTheTitlesFound) {
  QStringList before, after;
  ModalScript<COpenTitleDlg> script([&](COpenTitleDlg& dialog) {
    for (int i = 0; i < dialog.List()->count(); ++i) before << dialog.List()->item(i)->text();
    ModalScript<QMessageBox> yes([](QMessageBox& box) { box.button(QMessageBox::Yes)->click(); });
    dialog.findChild<QToolButton*>()->click();
    EXPECT_TRUE(yes.Ran());
    for (int i = 0; i < dialog.List()->count(); ++i) after << dialog.List()->item(i)->text();
    dialog.ChooseRow(after.indexOf("Comets"));
  });
  EXPECT_TRUE(window->Frame().ChooseAndOpenTitle());
  EXPECT_TRUE(script.Ran());
  EXPECT_EQ(before, QStringList({"Atlas", "Birds"}));
  EXPECT_EQ(after, QStringList({"Atlas", "Birds", "Comets"}));
  EXPECT_EQ(window->windowTitle(), "Comets");
}

TEST_F(ReaderWindowTest, ARequestedTitleFileOpensWithoutTheList) {
  ModalScript<COpenTitleDlg> script([](COpenTitleDlg& dialog) { dialog.reject(); });
  EXPECT_TRUE(window->Frame().ChooseAndOpenTitle("Birds.pdb"));
  EXPECT_FALSE(script.Ran());
  EXPECT_EQ(window->windowTitle(), "Birds");
}

TEST_F(ReaderWindowTest, OpenFileReadsATitleFromAnyFolderInPlaceAndReportsAFileThatIsNone) {
  ASSERT_TRUE(OpenChoosing("Atlas"));
  QTemporaryDir books;
  maker::TitleDescription dunes;
  dunes.name = "Dunes";
  dunes.contents = {ContentsNode::Chapter(0, "Sand")};
  dunes.chapters.push_back(ContentBuilder(4).Paragraph().Text("Dunes text").Finish());
  const std::string dunesPath = books.path().toStdString() + "/Dunes.pdb";
  WriteTitleFile(dunesPath, dunes);
  WriteFile(books.path().toStdString() + "/Letter.pdb", maker::Bytes(300, 'x'));
  const QStringList deviceFiles = QDir(device.path() + "/files/My Documents").entryList(QDir::Files);

  // Chooses name in the file chooser; a message box that follows is read
  // and closed.
  QString reported;
  std::unique_ptr<ModalScript<QMessageBox>> report;
  auto choose = [&](const QString& name) {
    reported.clear();
    ModalScript<QFileDialog> chooser([&](QFileDialog& dialog) {
      EXPECT_EQ(dialog.windowTitle(), kOpenFileCaption);
      report = std::make_unique<ModalScript<QMessageBox>>([&](QMessageBox& box) {
        reported = box.text();
        box.button(QMessageBox::Ok)->click();
      });
      // Typed as a user would: the name box takes a whole path.
      QLineEdit* nameBox = dialog.findChild<QLineEdit*>("fileNameEdit");
      ASSERT_NE(nameBox, nullptr);
      nameBox->setText(books.path() + "/" + name);
      static_cast<QDialog&>(dialog).accept();  // QFileDialog checks and takes the name
      if (dialog.isVisible()) {
        ADD_FAILURE() << "the file chooser stayed open";
        dialog.reject();
      }
    });
    Trigger(kCmdOpenFile);
    EXPECT_TRUE(chooser.Ran());
  };

  choose("Letter.pdb");
  EXPECT_TRUE(reported.contains("Letter.pdb")) << reported.toStdString();
  EXPECT_EQ(window->windowTitle(), "Atlas");
  EXPECT_EQ(View().HeaderText(), u"The Royal Navy");

  choose("Dunes.pdb");
  EXPECT_TRUE(reported.isEmpty()) << reported.toStdString();
  EXPECT_EQ(window->windowTitle(), "Dunes");
  EXPECT_EQ(window->Frame().Title()->GetPath(), dunesPath);
  QCoreApplication::processEvents();
  EXPECT_GT(DarkPixelsBelow(Grab(), 22), 20);
  EXPECT_EQ(QDir(device.path() + "/files/My Documents").entryList(QDir::Files), deviceFiles);
  EXPECT_EQ(window->Action(kCmdOpenFile)->shortcut(), QKeySequence("Ctrl+Shift+O"));
}

}  // namespace
}  // namespace quorvel
