// Shelvane's window when the desktop's files fail: Copy, Backup and
// Restore each show one message (Backup and Restore one for each of their
// two files) and the window goes on working.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <filesystem>
#include <functional>

#include "desktop/desktop_texts.h"
#include "desktop/qt/title_manager_dlg.h"
#include "notes/bookmark_rec.h"
#include "testing/failing_file_system.h"
#include "platform/qt/entry_guard.h"
#include "tests/desktop/desktop_fixture.h"

namespace quorvel::testing {
namespace {

// Runs the title manager window over a file system that can be told to fail, and counts the
// messages it shows. The fixture puts two titles on the desktop and a bookmark on the device, then
// builds the window with a TitleManager that reaches the desktop through failingHost. Each
// FailingCommand starts one command while the files fail and gives the number of messages
// expected. The same window must then complete a backup once the failures are switched off.
class TitleManagerFailuresTest : public DesktopTest {
 protected:
  TitleManagerFailuresTest() {
    SetFolders({u"\\My Documents"});
    DesktopFile("birds.pdb", TitleFile("Birds"));
    DesktopFile("cats.pdb", TitleFile("Cats"));
    NotesContext notes(device.store, NotesProgram::kReader);
    EXPECT_TRUE(CBookmarkRec::OpenDb(notes));
    CBookmarkRec r(notes);
    r.titleName = u"Birds";
    r.description = u"Here";
    EXPECT_TRUE(r.Write());
    CBookmarkRec::CloseDb(notes);
    // The lambda captures this, so the manager works on the fixture's own device, failingHost and
    // ui.
    window = std::make_unique<CTitleManagerDlg>(
        [this](IProgress& p) { return std::make_unique<TitleManager>(device, failingHost, ui, p, desk.path()); },
        ui, nullptr);
    window->show();
    // Handles what show() queued while the files still work, before a test arms failingHost.
    QApplication::processEvents();
  }
  void Select(const std::string& text) {
    QListWidget* list = window->DesktopList();
    // Sets every item, so an earlier selection is cleared; a text that matches no item leaves
    // nothing selected.
    for (int i = 0; i < list->count(); ++i) list->item(i)->setSelected(list->item(i)->text().toStdString() == text);
  }
  // The messages that were not questions.
  std::vector<std::string> Reports() const {
    // The low four bits of the flags hold the button set, so the mask keeps a question
    // recognisable whatever icon bits are set above them.
    std::vector<std::string> texts;
    for (const auto& s : ui.shown)
      if ((s.flags & 0xF) != platform::kMbYesNo) texts.push_back(s.text);
    return texts;
  }

  // Stands before window because members are destroyed in reverse order, and the window's manager
  // uses it.
  platform::FailingFileSystem failingHost{hostFs};
  platform::EntryPointUiScope reportThrough{ui};
  std::unique_ptr<CTitleManagerDlg> window;
};

struct FailingCommand {
  // Also the test name's suffix, so gtest needs it unique and free of spaces and punctuation.
  const char* name;
  std::function<void(TitleManagerFailuresTest&, CTitleManagerDlg&)> act;
  size_t reports = 1;  // Backup and Restore say it once for each of their two files
};

// Makes Select public, since the lambdas in the parameter list are not members of the fixture.
class FailingCommandTest : public TitleManagerFailuresTest,
                           public ::testing::WithParamInterface<FailingCommand> {
 public:
  using TitleManagerFailuresTest::Select;
};

TEST_P(FailingCommandTest, ShowsOneMessageAndTheWindowGoesOn) {
  failingHost.FailCall(1, platform::FileErrorCause::kHardIo, /*persistent=*/true);
  GetParam().act(*this, *window);
  QApplication::processEvents();
  EXPECT_EQ(Reports().size(), GetParam().reports) << ::testing::PrintToString(Reports());
  EXPECT_TRUE(window->isVisible());

  // The files work again: a backup goes through.
  failingHost.FailCall(0);
  // Without this the messages from the failed command would still be counted below.
  ui.shown.clear();
  window->findChild<QPushButton*>("backup")->click();
  EXPECT_TRUE(std::filesystem::exists(desk / kBookmarksBackupFile));
  EXPECT_TRUE(Reports().empty()) << ::testing::PrintToString(Reports());
}

INSTANTIATE_TEST_SUITE_P(
    Shelvane, FailingCommandTest,
    ::testing::Values(FailingCommand{"Copy",
                                     [](TitleManagerFailuresTest& t, CTitleManagerDlg& w) {
                                       // The cast holds because act is called only from
                                       // FailingCommandTest, which is declared after
                                       // FailingCommand and so cannot be named in its signature.
                                       static_cast<FailingCommandTest&>(t).Select("Birds");
                                       w.CopyAction()->trigger();
                                     }},
                      FailingCommand{"Backup",
                                     [](TitleManagerFailuresTest&, CTitleManagerDlg& w) {
                                       w.findChild<QPushButton*>("backup")->click();
                                     },
                                     2},
                      FailingCommand{"Restore",
                                     [](TitleManagerFailuresTest&, CTitleManagerDlg& w) {
                                       w.findChild<QPushButton*>("restore")->click();
                                     },
                                     2}),
    [](const ::testing::TestParamInfo<FailingCommand>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quorvel::testing
