// No failure reaches Qt's event loop: each entry point of the reader (a
// command, a key, a popup's choice, a dialog's button) that fails shows
// one message and the window goes on working. The failures come from a
// title that changed on disk since it was listed and from a files service
// that fails every call.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

#include "apps/reader/reader_main_window.h"
#include "library/qt/link_list_popup.h"
#include "library/qt/open_title_dlg.h"
#include "maker/content_builder.h"
#include "maker/title_writer.h"
#include "view/qt/find_text_dlg.h"
#include "navigator/qt/index_dlg.h"
#include "platform/device_folder.h"
#include "testing/failing_file_system.h"
#include "tests/reader_qt/message_box_recorder.h"
#include "tests/reader_qt/modal_script.h"
#include "tests/reader_qt/navigator_closer.h"
#include "view/reader/frame_commands.h"

namespace quorvel {
using namespace quorvel::reader;
namespace {

using maker::ContentBuilder;
using maker::ContentsNode;
using testing::MessageBoxRecorder;
using testing::ModalScript;
using testing::WhenShown;

// The last paragraph's link names chapter "2", which is the second chapter, index 1 in the
// contents. The popup row below taps this link, and other rows need a second chapter that must
// still be read from the file.
void WriteTitleFile(const std::string& path, const std::string& name) {
  maker::TitleDescription d;
  d.name = name;
  d.contents = {ContentsNode::Section(name, {ContentsNode::Chapter(0, "First"), ContentsNode::Chapter(1, "Second")})};
  ContentBuilder first(4);
  for (int i = 0; i < 40; ++i) first.Paragraph().Text("Alpha paragraph " + std::to_string(i));
  first.Paragraph().Link({.text = "On to Second", .chapter = "2", .kind = 2});
  d.chapters.push_back(first.Finish());
  d.chapters.push_back(ContentBuilder(4).Paragraph().Text("Beta text").Finish());
  const maker::Bytes bytes = maker::WriteTitle(d).file;
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Searches all descendants by object name and type. A missing one is recorded as a failure and
// null is returned, since EXPECT does not leave the function.
template <typename W>
W* Child(QWidget& parent, const char* name) {
  W* w = parent.findChild<W*>(name);
  EXPECT_NE(w, nullptr) << name;
  return w;
}

// A reader with Atlas and Birds on its device and Comets, from a folder
// elsewhere, open through a files service that fails on request.
class ReaderFailuresTest : public ::testing::Test {
 public:
  // The device folder comes first because the titles are written into it, and the library gets the
  // failing service before the window is built on the services. EXPECT is used because ASSERT
  // returns from the function, which a constructor does not allow.
  ReaderFailuresTest() {
    const std::string root = device.path().toStdString();
    platform::DeviceFolder::Open(root);
    WriteTitleFile(root + "/files/My Documents/Atlas.pdb", "Atlas");
    WriteTitleFile(root + "/files/My Documents/Birds.pdb", "Birds");
    comets = elsewhere.path().toStdString() + "/Comets.pdb";
    WriteTitleFile(comets, "Comets");
    services = std::make_unique<ReaderServices>(root);
    failing = std::make_unique<platform::FailingFileSystem>(services->hostFs);
    services->library.SetHostFs(failing.get());
    window = std::make_unique<ReaderMainWindow>(*services);
    window->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  }
  // The window works on the services, so it goes first. Members are destroyed in reverse order,
  // failing before services, so without the second step the library would be left pointing to a
  // deleted files service.
  ~ReaderFailuresTest() override {
    window.reset();
    services->library.SetHostFs(&services->hostFs);
  }

  CMainFrame& frame() { return window->Frame(); }
  // Updates the commands first, so the action is triggered in the state that fits the frame now,
  // not the one left from an earlier update.
  void Trigger(int command) {
    window->UpdateCommands();
    window->Action(command)->trigger();
  }
  // Every later call of the files service under Comets fails.
  void FailEverything() { failing->FailCall(1, platform::FileErrorCause::kHardIo, /*persistent=*/true); }
  // Opens the named device title through the Open dialog.
  bool OpenChoosing(const QString& name) {
    // The script is set up before the command runs: the dialog is modal, so Trigger returns only
    // after it has closed.
    ModalScript<COpenTitleDlg> script([name](COpenTitleDlg& dialog) {
      const auto found = dialog.List()->findItems(name, Qt::MatchExactly);
      ASSERT_EQ(found.size(), 1);
      QTest::mouseClick(dialog.List()->viewport(), Qt::LeftButton, {},
                        dialog.List()->visualItemRect(found.front()).center());
    });
    Trigger(kCmdOpen);
    EXPECT_TRUE(script.Ran());
    // A title left open from before is no success: with Atlas still open, asking for Birds gives
    // false.
    return frame().HasTitle() && frame().Title()->GetName() == name.toStdU16String();
  }
  // The window still runs commands: another title opens and shows its text.
  void ExpectUsable() {
    // The failures are ended first, since this checks that the window has recovered. The bookmark
    // test sets none and is not affected.
    failing->FailCall(0);
    QCoreApplication::processEvents();
    EXPECT_TRUE(OpenChoosing("Atlas"));
    EXPECT_EQ(window->windowTitle(), "Atlas");
    EXPECT_TRUE(frame().View().HasChapter());
  }
  // Cuts the file on disk without telling the library, whose list still names it. resize_file can
  // also lengthen a file, so size must be below the file's length.
  void Truncate(const std::string& deviceFile, std::uintmax_t size) {
    std::filesystem::resize_file(device.path().toStdString() + "/files/My Documents/" + deviceFile, size);
  }

  // The folders are declared before the services and the window, so they are removed after those
  // that use them are gone.
  QTemporaryDir device;
  QTemporaryDir elsewhere;
  std::string comets;
  testing::NavigatorCloser navigator;  // opening a title opens its first chapter
  std::unique_ptr<ReaderServices> services;
  std::unique_ptr<platform::FailingFileSystem> failing;
  std::unique_ptr<ReaderMainWindow> window;
};

// Opening Atlas takes Birds off the screen before it is cut short, so Go To has to open Birds from
// disk again and fails there.
TEST_F(ReaderFailuresTest, GoToABookmarkOfATitleThatNoLongerOpensShowsOneMessageAndTheDialogStays) {
  ASSERT_TRUE(OpenChoosing("Birds"));
  WhenShown add("Add Bookmark", [](QDialog& d) { Child<QPushButton>(d, "ok")->click(); });
  Trigger(kCmdAddBookmark);
  ASSERT_TRUE(add.Ran());
  ASSERT_TRUE(OpenChoosing("Atlas"));
  Truncate("Birds.pdb", 90);  // listed, then cut short while the reader runs

  MessageBoxRecorder boxes;
  bool stayed = false;
  WhenShown list("Bookmarks", [&](QDialog& d) {
    auto* bookmarks = Child<QListWidget>(d, "bookmarks");
    ASSERT_EQ(bookmarks->count(), 1);
    bookmarks->setCurrentRow(0);
    Child<QPushButton>(d, "goTo")->click();
    QCoreApplication::processEvents();
    // Read after the pending events have run, so a close that was merely queued would be noticed,
    // and before the script itself closes the dialog.
    stayed = d.isVisible();
    // The dialog still answers: a second Go To fails the same way, once.
    Child<QPushButton>(d, "goTo")->click();
    Child<QPushButton>(d, "close")->click();
  });
  Trigger(kCmdBookmarks);
  ASSERT_TRUE(list.Ran());
  EXPECT_TRUE(stayed);
  EXPECT_EQ(boxes.Reports().size(), 2u) << "one message for each Go To";
  EXPECT_EQ(window->windowTitle(), "Atlas");
  EXPECT_EQ(frame().Title()->GetName(), u"Atlas");
  ExpectUsable();
}

// One failing entry point: what makes it fail, then the user's act.
struct FailingEntry {
  // Also the last part of the test's name, so it must be unique among the rows and hold nothing
  // but letters, digits and underscores.
  const char* name;
  std::function<void(ReaderFailuresTest&)> act;
  // Set while a layer below still shows messages of its own for this
  // entry point: the row is skipped, saying why.
  const char* shownBelow = nullptr;
};

// A class of its own, so that the bookmark test above stays a plain TEST_F and runs once, not once
// for each row.
class FailingEntryTest : public ReaderFailuresTest, public ::testing::WithParamInterface<FailingEntry> {};

TEST_P(FailingEntryTest, ShowsOneMessageAndTheWindowGoesOn) {
  if (GetParam().shownBelow != nullptr) GTEST_SKIP() << GetParam().shownBelow;
  // Comets is opened by its host path and starts at chapter 0, so the rows that move on have a
  // chapter ahead. The recorder is made afterwards and counts just what the act causes.
  ASSERT_TRUE(frame().OpenTitleFile(comets));
  ASSERT_EQ(frame().Chapter(), 0);
  MessageBoxRecorder boxes;
  GetParam().act(*this);
  QCoreApplication::processEvents();
  EXPECT_EQ(boxes.Reports().size(), 1u) << ::testing::PrintToString(boxes.Reports());
  ExpectUsable();
}

// The caller keeps the script alive until the popup has been shown. The label is captured by value
// because the script runs after this function has returned.
std::unique_ptr<ModalScript<CLinkListPopup>> ChooseFromPopup(const QString& label) {
  return std::make_unique<ModalScript<CLinkListPopup>>([label](CLinkListPopup& popup) {
    const auto found = popup.List()->findItems(label, Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1);
    QTest::mouseClick(popup.List()->viewport(), Qt::LeftButton, {},
                      popup.List()->visualItemRect(found.front()).center());
  });
}

INSTANTIATE_TEST_SUITE_P(
    Reader, FailingEntryTest,
    ::testing::Values(
        FailingEntry{"OpenATitleCutShort",
                     [](ReaderFailuresTest& f) {
                       f.Truncate("Birds.pdb", 90);
                       // The dialog comes back for another choice: the user gives up.
                       std::unique_ptr<ModalScript<COpenTitleDlg>> giveUp;
                       ModalScript<COpenTitleDlg> choose([&](COpenTitleDlg& dialog) {
                         const auto found = dialog.List()->findItems("Birds", Qt::MatchExactly);
                         ASSERT_EQ(found.size(), 1);
                         // Set up inside the first script, because both wait for the same kind of
                         // dialog, and before the click, which brings up the second one.
                         giveUp = std::make_unique<ModalScript<COpenTitleDlg>>([](COpenTitleDlg& d) { d.reject(); });
                         QTest::mouseClick(dialog.List()->viewport(), Qt::LeftButton, {},
                                           dialog.List()->visualItemRect(found.front()).center());
                       });
                       f.Trigger(kCmdOpen);
                       // The null check covers a first script that stopped early and made no
                       // second one.
                       EXPECT_TRUE(choose.Ran() && giveUp && giveUp->Ran());
                       EXPECT_EQ(f.window->windowTitle(), "Comets");
                     }},
        FailingEntry{"NextChapterCommandDecoding",
                     [](ReaderFailuresTest& f) {
                       // The failure starts after Comets is open, so it strikes when the next
                       // chapter is read.
                       f.FailEverything();
                       f.Trigger(kCmdNextChapter);
                     }},
        FailingEntry{"NextChapterKeyDecoding",
                     [](ReaderFailuresTest& f) {
                       f.FailEverything();
                       // The key goes to the view's client area and not through the menu command,
                       // so it fails along another path than the row above.
                       QTest::keyClick(f.window->ViewWidget().ClientArea(), Qt::Key_PageDown, Qt::ControlModifier);
                     }},
        FailingEntry{"LinkChosenFromThePopup",
                     [](ReaderFailuresTest& f) {
                       auto popup = ChooseFromPopup("On to Second");
                       // The popup is still expected to open with the files service failing; it is
                       // following the link into the second chapter that fails.
                       f.FailEverything();
                       f.Trigger(kCmdResourceNavigation);
                       EXPECT_TRUE(popup->Ran());
                     }},
        FailingEntry{"NavigatorChoice",
                     [](ReaderFailuresTest& f) {
                       // The closer would dismiss the navigator this row needs. It is enabled
                       // again at the end because ExpectUsable then opens Atlas.
                       f.navigator.enabled = false;
                       ModalScript<CIndexDlg> choose([&f](CIndexDlg& dialog) {
                         dialog.ShowEntry(0);
                         f.FailEverything();
                         dialog.ContentsChosen(1);
                       });
                       f.Trigger(kCmdGotoNavigator);
                       EXPECT_TRUE(choose.Ran());
                       f.navigator.enabled = true;
                     }},
        FailingEntry{"FindNext",
                     [](ReaderFailuresTest& f) {
                       f.Trigger(kCmdFind);
                       CFindTextDlg* find = nullptr;
                       // The Find dialog is not modal: Trigger has returned and the dialog is
                       // still open, so it is looked up among the visible top-level windows.
                       for (QWidget* w : QApplication::topLevelWidgets())
                         if (auto* d = dynamic_cast<CFindTextDlg*>(w); d != nullptr && d->isVisible()) find = d;
                       ASSERT_NE(find, nullptr);
                       // No paragraph of the first chapter contains this word, so the search has
                       // to go on to the second chapter, whose reading fails.
                       QTest::keyClicks(Child<QLineEdit>(*find, "text"), "beta");
                       f.FailEverything();
                       Child<QPushButton>(*find, "next")->click();
                       find->close();
                     }},
        FailingEntry{"AddToFavorites",
                     [](ReaderFailuresTest& f) {
                       f.FailEverything();
                       f.Trigger(kCmdAddToFavorites);
                     }}),
    [](const ::testing::TestParamInfo<FailingEntry>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quorvel
