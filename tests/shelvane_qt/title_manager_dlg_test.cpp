// Shelvane's window and folder dialogs on the offscreen platform, on a
// device in memory and a desktop folder on the host.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTest>

#include "apps/shelvane/shelvane_window.h"
#include "desktop/backup_format.h"
#include "desktop/desktop_texts.h"
#include "desktop/qt/add_title_path_dlg.h"
#include "desktop/qt/new_folder_dlg.h"
#include "desktop/qt/title_manager_dlg.h"
#include "desktop/qt/wait_dlg.h"
#include "notes/bookmark_rec.h"
#include "platform/folder_remote_device.h"
#include <QFileDialog>
#include <condition_variable>
#include <mutex>
#include "tests/desktop/book_fixture.h"
#include "tests/desktop/desktop_fixture.h"
#include "tests/reader_qt/modal_script.h"

namespace quorvel::testing {
namespace {

using quorvel::testing::ModalScript;

// Puts a title manager window on the device, host files, scripted ui and desktop folder that
// DesktopTest holds. A test lays out its files and title paths first and then calls Window, since
// a file added later shows only after a reload.
class WindowTest : public DesktopTest {
 protected:
  // The caller owns the window, and it must go before the fixture does: the factory captures this,
  // and the manager it makes works on the fixture's members.
  std::unique_ptr<CTitleManagerDlg> Window(CWaitDlg* wait = nullptr) {
    // The window calls this factory with its own progress object, so what the manager reports
    // during a copy arrives at that window's bar and status line.
    auto w = std::make_unique<CTitleManagerDlg>(
        [this](IProgress& p) {
          return std::make_unique<TitleManager>(device, hostFs, ui, p, desk.path());
        },
        ui, wait);
    w->show();
    return w;
  }
  // Texts come back in row order, so comparing them with a vector checks the sorting as well as
  // the contents.
  static std::vector<std::string> Rows(QListWidget* list) {
    std::vector<std::string> rows;
    for (int i = 0; i < list->count(); ++i) rows.push_back(list->item(i)->text().toStdString());
    return rows;
  }
  // Adds to the selection without clearing it first. A text that matches no row selects nothing
  // and fails nothing, which is why tests look at the actions or the outcome afterwards.
  static void Select(QListWidget* list, const std::string& text) {
    for (int i = 0; i < list->count(); ++i) {
      if (list->item(i)->text().toStdString() == text) list->item(i)->setSelected(true);
    }
  }
};

TEST_F(WindowTest, CopyAndRemoveFollowTheSelectionsAndUpdateBothLists) {
  SetFolders({u"\\My Documents", u"\\Books"});
  device.files.AddFile("\\My Documents\\atlas.pdb", TitleFile("Atlas"));
  device.files.AddFile("\\Books\\zoo.pdb", TitleFile("Zoo"));
  DesktopFile("birds.pdb", TitleFile("Birds"));
  DesktopFile("cats.pdb", TitleFile("Cats"));
  // Same title as the device's Atlas but for the case of its first letter. The desktop list leaves
  // it out while the device holds Atlas, so the comparison ignores case.
  DesktopFile("atlas2.pdb", TitleFile("atlas"));
  auto* wait = new CWaitDlg;
  wait->show();
  auto w = Window(wait);
  QApplication::processEvents();
  // Zoo is missing here because the device list shows one title folder at a time, and the first is
  // current at the start.
  EXPECT_EQ(Rows(w->DeviceList()), (std::vector<std::string>{"Atlas"}));
  EXPECT_EQ(Rows(w->DesktopList()), (std::vector<std::string>{"Birds", "Cats"}));
  EXPECT_EQ(w->DeviceFolders()->count(), 2);
  EXPECT_FALSE(w->CopyAction()->isEnabled());
  EXPECT_FALSE(w->RemoveAction()->isEnabled());

  Select(w->DesktopList(), "Cats");
  EXPECT_TRUE(w->CopyAction()->isEnabled());
  // By the time trigger returns the copy is over, so the lists can be checked at once. No answer
  // was queued for the question, and the scripted ui lets the copy go ahead.
  w->CopyAction()->trigger();
  EXPECT_EQ(ui.Texts(), (std::vector<std::string>{kAddTitlesQuestion}));
  EXPECT_EQ(Rows(w->DeviceList()), (std::vector<std::string>{"Atlas", "Cats"}));
  EXPECT_EQ(Rows(w->DesktopList()), (std::vector<std::string>{"Birds"}));
  EXPECT_TRUE(device.files.Exists("\\My Documents\\cats.pdb"));
  EXPECT_EQ(w->StatusLine()->text(), "");
  // The copied title has left the desktop list and taken the selection with it, so there is
  // nothing more to copy.
  EXPECT_FALSE(w->CopyAction()->isEnabled());

  Select(w->DeviceList(), "Atlas");
  ASSERT_TRUE(w->RemoveAction()->isEnabled());
  w->RemoveAction()->trigger();
  EXPECT_EQ(ui.Texts().back(), kRemoveTitlesQuestion);
  EXPECT_EQ(Rows(w->DeviceList()), (std::vector<std::string>{"Cats"}));
  // With Atlas gone from the device, atlas2.pdb is offered again. It stands before Birds because
  // the order ignores case too; by byte value a small a would come after a capital B.
  EXPECT_EQ(Rows(w->DesktopList()), (std::vector<std::string>{"atlas", "Birds"}));
  EXPECT_FALSE(device.files.Exists("\\My Documents\\atlas.pdb"));

  w->DeviceFolders()->setCurrentIndex(1);
  EXPECT_EQ(Rows(w->DeviceList()), (std::vector<std::string>{"Zoo"}));
}

// An EPUB on the desktop shows by its book title; Copy To Device imports
// it on the copy's worker and the device list shows the title; one that
// cannot be imported is reported with the reason and stays on the desktop.
TEST_F(WindowTest, CopyToDeviceImportsABookAndReportsOneThatCannotBe) {
  SetFolders({u"\\My Documents"});
  DesktopFile("whale.epub", SmallEpub("The Whale", "Call me Ishmael.", true));
  DesktopFile("locked.epub", EncryptedEpub("Locked Book"));
  auto w = Window();
  EXPECT_EQ(Rows(w->DesktopList()), (std::vector<std::string>{"Locked Book", "The Whale"}));
  Select(w->DesktopList(), "The Whale");
  ASSERT_TRUE(w->CopyAction()->isEnabled());
  w->CopyAction()->trigger();
  EXPECT_FALSE(w->IsCopying());
  EXPECT_EQ(Rows(w->DeviceList()), (std::vector<std::string>{"The Whale"}));
  EXPECT_EQ(Rows(w->DesktopList()), (std::vector<std::string>{"Locked Book"}));
  EXPECT_TRUE(device.files.Exists("\\My Documents\\The Whale.pdb"));
  EXPECT_TRUE(device.files.Exists("\\My Documents\\The WhaleI.pdb"));

  // The device's files before the failing import. Comparing the whole listing afterwards shows
  // that the failure left no partly written file under any name.
  const std::vector<std::string> before = device.files.AllFiles();
  Select(w->DesktopList(), "Locked Book");
  w->CopyAction()->trigger();
  // The texts add up over the whole test: one question for each of the two copies, then the report
  // of the failure.
  ASSERT_EQ(ui.Texts().size(), 3u);
  // rfind from position 0 that returns 0 means the text begins this way; what follows the reason
  // is left open.
  EXPECT_EQ(ui.Texts()[2].rfind("Cannot import locked.epub: the book is encrypted", 0), 0u) << ui.Texts()[2];
  EXPECT_EQ(device.files.AllFiles(), before);
  EXPECT_EQ(Rows(w->DesktopList()), (std::vector<std::string>{"Locked Book"}));
  EXPECT_TRUE(w->DesktopList()->isEnabled());
}

// setText does not send editingFinished, so the test emits the signal Qt gives when an edit box
// loses the focus. That spares it from moving the focus on a platform without a real window
// system.
TEST_F(WindowTest, TheDesktopFolderIsTakenWhenItsEditBoxLosesTheFocus) {
  auto w = Window();
  platform::testing::TempDir other;
  other.Write("x.pdb", AsString(TitleFile("X")));
  w->DesktopFolderEdit()->setText(QString::fromStdString(other.path()));
  emit w->DesktopFolderEdit()->editingFinished();
  EXPECT_EQ(Rows(w->DesktopList()), (std::vector<std::string>{"X"}));
  EXPECT_EQ(w->Manager().DesktopFolder(), other.path());
}

TEST_F(WindowTest, BackupAndRestoreButtonsWriteAndReadTheBackupFiles) {
  {
    // The inner block closes the record and its context before the window comes to read the same
    // store.
    NotesContext ctx(device.store, NotesProgram::kReader);
    ASSERT_TRUE(CBookmarkRec::OpenDb(ctx));
    CBookmarkRec r(ctx);
    r.titleName = u"Atlas";
    r.description = u"Here";
    ASSERT_TRUE(r.Write());
  }
  auto w = Window();
  w->findChild<QPushButton*>("backup")->click();
  // Compared byte for byte with the encoder's own output for one bookmark, whose fields other than
  // title and description are empty or zero.
  EXPECT_EQ(HostBytes(desk / kBookmarksBackupFile),
            EncodeBookmarkBackup({{u"Atlas", u"", u"Here", u"", 0, 0, 0}}));
  // The annotations file is written even when there are no annotations.
  EXPECT_EQ(HostBytes(desk / kAnnotationsBackupFile), EncodeAnnotationBackup({}));
  EXPECT_EQ(w->StatusLine()->text().toStdString(),
            "Backed up 0 annotations and 1 bookmark to " + desk.path() + ".");
  ui.answers = {platform::kIdYes};
  w->findChild<QPushButton*>("restore")->click();
  // The whole list of texts holds one question: the backup asked nothing, and the restore asked
  // only about the bookmarks.
  EXPECT_EQ(ui.Texts(), (std::vector<std::string>{kClearBookmarksQuestion}));
  EXPECT_EQ(w->StatusLine()->text().toStdString(),
            "Restored 0 annotations and 1 bookmark from " + desk.path() + ".");
}


// A status line longer than the window (a backup into a deep folder) is
// shown whole on more lines: it neither widens the desktop side nor
// squeezes the device list.
TEST_F(WindowTest, ALongStatusLineIsShownWholeAndMovesNeitherList) {
  // The slash makes this two nested folders, so the path is long without one overlong name.
  const std::string folder =
      "notes of the reading group kept for many years/and another rather long folder name inside it";
  std::filesystem::create_directories(desk / folder);
  {
    auto w = Window();
    w->resize(720, 430);
    // Lets the layout settle at the new size; the widths taken next are the ones the long text
    // must not change.
    QApplication::processEvents();
    const int deviceWidth = w->DeviceList()->width();
    const int desktopWidth = w->DesktopList()->width();
    w->DesktopFolderEdit()->setText(QString::fromStdString(desk / folder));
    QTest::keyClick(w->DesktopFolderEdit(), Qt::Key_Return);
    w->findChild<QPushButton*>("backup")->click();
    // The new text changes the layout only once events are processed, so measuring earlier would
    // miss a shift.
    QApplication::processEvents();
    QLabel* status = w->StatusLine();
    ASSERT_EQ(status->text().toStdString(), "Backed up 0 annotations and 0 bookmarks to " + (desk / folder) + ".");
    EXPECT_EQ(w->width(), 720);
    EXPECT_EQ(w->DeviceList()->width(), deviceWidth);
    EXPECT_EQ(w->DesktopList()->width(), desktopWidth);
    const QRect room = status->contentsRect();
    // The space the text needs when wrapped at the label's real width, with a height so large that
    // it sets no limit. A needed width above the room would mean a piece that cannot be wrapped, a
    // greater height would mean lines cut off.
    const QRect needed = status->fontMetrics().boundingRect(QRect(0, 0, room.width(), 100000),
                                                              Qt::TextWordWrap, status->text());
    EXPECT_LE(needed.width(), room.width());
    EXPECT_LE(needed.height(), room.height());
  }
}

// Enter in the desktop folder box reloads the lists and opens nothing;
// No to Copy or Remove keeps the selections and the lists; titles of one
// name show their file names; the status line counts what is no title.
TEST_F(WindowTest, EnterReloadsAndNoKeepsTheSelection) {
  SetFolders({u"\\My Documents"});
  device.files.AddFile("\\My Documents\\atlas.pdb", TitleFile("Atlas"));
  DesktopFile("b1.pdb", TitleFile("Birds"));
  DesktopFile("b2.pdb", TitleFile("Birds"));
  DesktopFile("garbage.pdb", std::string(300, '\x7f'));
  auto w = Window();
  EXPECT_EQ(Rows(w->DesktopList()), (std::vector<std::string>{"Birds (b1.pdb)", "Birds (b2.pdb)"}));
  EXPECT_EQ(w->StatusLine()->text(), "1 file is not a title");

  // Added while the window is open, so Cats can appear only if Enter reloads the list.
  DesktopFile("cats.pdb", TitleFile("Cats"));
  // Should Enter open the folder browser after all, this script closes it and Ran turns true, so
  // the test fails instead of waiting in a modal dialog.
  ModalScript<QFileDialog> browse([](QFileDialog& d) { d.reject(); });
  w->DesktopFolderEdit()->setFocus();
  QTest::keyClick(w->DesktopFolderEdit(), Qt::Key_Return);
  QApplication::processEvents();
  EXPECT_FALSE(browse.Ran());
  EXPECT_EQ(Rows(w->DesktopList()), (std::vector<std::string>{"Birds (b1.pdb)", "Birds (b2.pdb)", "Cats"}));

  Select(w->DesktopList(), "Cats");
  Select(w->DeviceList(), "Atlas");
  // One No for each question, taken in the order of the two triggers below.
  ui.answers = {platform::kIdNo, platform::kIdNo};
  w->CopyAction()->trigger();
  w->RemoveAction()->trigger();
  EXPECT_EQ(ui.Texts(), (std::vector<std::string>{kAddTitlesQuestion, kRemoveTitlesQuestion}));
  ASSERT_EQ(w->DesktopList()->selectedItems().size(), 1);
  EXPECT_EQ(w->DesktopList()->selectedItems()[0]->text(), "Cats");
  ASSERT_EQ(w->DeviceList()->selectedItems().size(), 1);
  EXPECT_EQ(w->DeviceList()->selectedItems()[0]->text(), "Atlas");
  EXPECT_TRUE(w->CopyAction()->isEnabled());
}

TEST_F(WindowTest, RemoveTitlePathIsOfferedOnlyWithATitlePath) {
  auto w = Window();
  EXPECT_FALSE(w->RemoveTitlePathAction()->isEnabled());
  // Called directly, past the disabled action: without a title path the method itself must still
  // answer with a message.
  w->RemoveTitlePath();
  EXPECT_EQ(ui.Texts(), (std::vector<std::string>{kNoTitlePath}));
}

// A device whose writes stop at a gate until the test opens it, so that a
// copy can be looked at while it runs.
class GatedFiles : public platform::FailingFileSystem {
 public:
  using FailingFileSystem::FailingFileSystem;
  // Passes each call on to the real file, with only Write going through the gate first. It keeps a
  // reference to the GatedFiles that made it, which must outlive it.
  class GatedFile : public platform::IFile {
   public:
    GatedFile(std::unique_ptr<platform::IFile> inner, GatedFiles& gate) : inner_(std::move(inner)), gate_(gate) {}
    void Seek(uint64_t pos) override { inner_->Seek(pos); }
    size_t Read(void* buf, size_t n) override { return inner_->Read(buf, n); }
    void Write(const void* buf, size_t n) override {
      // Before the inner write, so the data of a write held at the gate has not reached the file
      // yet.
      gate_.Pass();
      inner_->Write(buf, n);
    }
    uint64_t GetLength() override { return inner_->GetLength(); }
    void Close() override { inner_->Close(); }
    void Sync() override { inner_->Sync(); }

   private:
    std::unique_ptr<platform::IFile> inner_;
    GatedFiles& gate_;
  };
  // Both ways of creating a file are wrapped, so the gate counts the writes whichever one the copy
  // uses.
  std::unique_ptr<platform::IFile> CreateExclusive(const std::string& path, const std::string& modeOf) override {
    return std::make_unique<GatedFile>(FailingFileSystem::CreateExclusive(path, modeOf), *this);
  }
  std::unique_ptr<platform::IFile> Create(const std::string& path) override {
    return std::make_unique<GatedFile>(FailingFileSystem::Create(path), *this);
  }
  // The second write waits until Open.
  void Pass() {
    // Writes are counted over all files together. The first passes, so some progress can show; the
    // second waits; later ones pass, since the count is no longer 2. The wait releases the mutex,
    // which lets Waiting and Open take it from the window's thread, and its condition also covers
    // an Open that came earlier.
    std::unique_lock<std::mutex> lock(mutex_);
    if (++writes_ == 2) {
      waiting_ = true;
      changed_.notify_all();
      changed_.wait(lock, [this] { return open_; });
    }
  }
  // Stays true once the second write has arrived, even after Open.
  bool Waiting() {
    std::lock_guard<std::mutex> lock(mutex_);
    return waiting_;
  }
  void Open() {
    std::lock_guard<std::mutex> lock(mutex_);
    open_ = true;
    changed_.notify_all();
  }

 private:
  // Guards the three values below, which the copy's worker and the test's thread share.
  std::mutex mutex_;
  std::condition_variable changed_;
  int writes_ = 0;
  bool waiting_ = false;
  bool open_ = false;
};

class GatedDevice : public platform::MemoryRemoteDevice {
 public:
  // The base call is kept for what it does itself; its result is dropped in favour of the gated
  // files.
  platform::IFileSystem& Files() override {
    MemoryRemoteDevice::Files();
    return gated;
  }
  // Wraps the base's files, which are constructed before it. The test can therefore read files
  // directly without meeting the gate.
  GatedFiles gated{files};
};

// The copy runs while the window goes on: its event loop turns, the bar
// moves, Cancel is offered and everything else is disabled; a cancelled
// copy leaves nothing on the device.
TEST_F(WindowTest, ACopyRunsWhileTheWindowLivesAndCancelLeavesNothing) {
  GatedDevice gatedDevice;
  gatedDevice.Connect(nullptr);
  gatedDevice.files.AddFolder("\\My Documents");
  WriteSettingText(gatedDevice.registry, kTitlePathsSection, TitlePathValueName(1), u"\\My Documents");
  WriteSettingNumber(gatedDevice.registry, kTitlePathsSection, kNumPathsValue, 1);
  // The gate closes at the second write, so the copy has to make at least two.
  DesktopFile("big.pdb", TitleFile("Big", std::string(30000, 'x')));
  DesktopFile("big_fav.pdb", std::string(30000, 'f'));
  CTitleManagerDlg w(
      [&](IProgress& p) { return std::make_unique<TitleManager>(gatedDevice, hostFs, ui, p, desk.path()); }, ui);
  w.show();
  Select(w.DesktopList(), "Big");
  bool looked = false;
  // Queued before the copy starts, because trigger below does not return until the copy is over.
  // The checks run from the event loop that turns meanwhile, which is itself part of what is
  // tested.
  QTimer::singleShot(0, [&] {
    QTRY_VERIFY(gatedDevice.gated.Waiting());
    QTRY_VERIFY(w.ProgressBar()->value() > 0);  // shown by the window's timer
    EXPECT_TRUE(w.IsCopying());
    EXPECT_TRUE(w.CancelButton()->isVisible());
    EXPECT_TRUE(w.CancelButton()->isEnabled());
    EXPECT_FALSE(w.DesktopList()->isEnabled());
    EXPECT_FALSE(w.CopyAction()->isEnabled());
    EXPECT_EQ(w.StatusLine()->text(), "Copying big.pdb");
    w.reject();  // closing asks the copy to stop and keeps the window
    EXPECT_TRUE(w.isVisible());
    // Cancel comes before the gate opens, so the request is already there when the held write goes
    // on. Opening first could let the copy finish.
    w.CancelButton()->click();
    looked = true;
    gatedDevice.gated.Open();
  });
  w.CopyAction()->trigger();
  // Shows that the queued checks ran to their end; without it a copy that never turned the event
  // loop would skip them unnoticed.
  EXPECT_TRUE(looked);
  EXPECT_FALSE(w.IsCopying());
  EXPECT_FALSE(w.CancelButton()->isVisible());
  EXPECT_TRUE(w.DesktopList()->isEnabled());
  EXPECT_EQ(w.StatusLine()->text(), kCopyCancelled);
  // Read from the ungated files: what had been written before the cancel is gone again.
  EXPECT_TRUE(gatedDevice.files.AllFiles().empty());
  EXPECT_EQ(Rows(w.DesktopList()), (std::vector<std::string>{"Big"}));
  EXPECT_EQ(ui.Texts(), (std::vector<std::string>{kAddTitlesQuestion}));
}

// Looks at direct children only and gives nullptr when none has exactly this text.
QTreeWidgetItem* Child(QTreeWidgetItem* parent, const QString& text) {
  for (int i = 0; i < parent->childCount(); ++i) {
    if (parent->child(i)->text(0) == text) return parent->child(i);
  }
  return nullptr;
}

TEST_F(WindowTest, TheFolderTreeReadsEachFolderOnceAndAddsANewFolderOnce) {
  device.files.AddFolder("\\Storage Card\\Books");
  device.files.AddFolder("\\Storage Card\\Alpha");
  CAddTitlePathDlg dialog(device, ui);
  dialog.show();
  QTreeWidgetItem* root = dialog.Tree()->topLevelItem(0);
  ASSERT_EQ(root->text(0), kHandheldRoot);
  ASSERT_EQ(root->childCount(), 2);  // My Documents, Storage Card
  QTreeWidgetItem* card = Child(root, "Storage Card");
  ASSERT_NE(card, nullptr);
  EXPECT_EQ(card->childCount(), 1);  // the placeholder
  device.failing.FailCall(0);
  card->setExpanded(true);
  // The number of device calls once the folder has been read. Closing, reopening and selecting it
  // must leave this number as it is, so the tree answers from what it already holds.
  const uint64_t afterFirst = device.failing.Calls();
  EXPECT_GT(afterFirst, 0u);
  card->setExpanded(false);
  card->setExpanded(true);
  dialog.Tree()->setCurrentItem(card);
  EXPECT_EQ(device.failing.Calls(), afterFirst);
  // The placeholder has been replaced by the two real folders.
  ASSERT_EQ(card->childCount(), 2);
  EXPECT_EQ(card->child(0)->text(0), "Alpha");
  EXPECT_EQ(CAddTitlePathDlg::ItemPath(card->child(1)), "\\Storage Card\\Books");

  ModalScript<CNewFolderDlg> name([](CNewFolderDlg& d) {
    d.NameEdit()->setText("Comics");
    d.accept();
  });
  // The folder is made under the tree's current item, here Storage Card. The script above had to
  // be set first, since this call runs the dialog modally.
  dialog.NewFolder();
  EXPECT_TRUE(name.Ran());
  EXPECT_TRUE(device.files.Exists("\\Storage Card\\Comics"));
  ASSERT_EQ(card->childCount(), 3);
  EXPECT_EQ(card->child(2)->text(0), "Comics");

  // A refused name keeps the dialog open with the name typed.
  bool stayedOpen = false;
  ModalScript<CNewFolderDlg> bad([&](CNewFolderDlg& d) {
    d.NameEdit()->setText("..\\..\\out");
    d.accept();
    EXPECT_EQ(ui.Texts().back(), kBadFolderName);
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(d.NameEdit()->text(), "..\\..\\out");
    d.NameEdit()->setText("comics");  // there already, in another case
    d.accept();
    EXPECT_EQ(ui.Texts().back(), kCannotCreateFolder);
    // Noted in a flag because the dialog can be looked at only while the script runs; the flag
    // also proves that the script came this far.
    stayedOpen = d.isVisible() && d.NameEdit()->text() == "comics";
    // Neither refused name closed the dialog, so the script must do it for NewFolder to return.
    d.reject();
  });
  dialog.NewFolder();
  EXPECT_TRUE(stayedOpen);
  EXPECT_EQ(card->childCount(), 3);

  dialog.Tree()->setCurrentItem(root);
  dialog.accept();
  EXPECT_EQ(dialog.ChosenPath(), "\\");
}

TEST_F(WindowTest, AddAndRemoveTitlePathThroughTheMenu) {
  SetFolders({u"\\My Documents"});
  device.files.AddFolder("\\Books");
  device.files.AddFile("\\Books\\zoo.pdb", TitleFile("Zoo"));
  auto w = Window();
  ModalScript<CAddTitlePathDlg> pick([](CAddTitlePathDlg& d) {
    QTreeWidgetItem* books = Child(d.Tree()->topLevelItem(0), "Books");
    d.Tree()->setCurrentItem(books);
    d.accept();
  });
  w->AddTitlePath();
  ASSERT_TRUE(pick.Ran());
  ASSERT_EQ(w->DeviceFolders()->count(), 2);
  // The added path becomes the current one, and the device list follows it.
  EXPECT_EQ(w->DeviceFolders()->currentText(), "\\Books");
  EXPECT_EQ(Rows(w->DeviceList()), (std::vector<std::string>{"Zoo"}));

  w->RemoveTitlePath();
  EXPECT_EQ(ui.Texts().back(), "Delete the title path \\Books and all of its titles from the device?");
  EXPECT_EQ(w->DeviceFolders()->count(), 1);
  EXPECT_FALSE(device.files.Exists("\\Books\\zoo.pdb"));
  // Only one path is left now, and it is kept: the ui gets a message instead of the question.
  w->RemoveTitlePath();
  EXPECT_EQ(ui.Texts().back(), kOnlyTitlePath);
}

}  // namespace
}  // namespace quorvel::testing

namespace quorvel::shelvane {
namespace {

TEST(ShelvaneWindow, NoDeviceIsSaidAndEndsTheProgram) {
  platform::MemoryRemoteDevice device;
  device.SetPresent(false);
  testing::ScriptedUi ui;
  EXPECT_EQ(RunShelvaneWindow(device, ui), 1);
  EXPECT_EQ(ui.Texts(), (std::vector<std::string>{CannotConnectMessage("no device is docked")}));
  platform::testing::TempDir dir;
  platform::FolderRemoteDevice missing(dir / "nowhere");
  // A ui of its own, so that its one text is not mixed with the message of the first run.
  testing::ScriptedUi told;
  EXPECT_EQ(RunShelvaneWindow(missing, told), 1);
  ASSERT_EQ(told.Texts().size(), 1u);
  const std::string text = told.Texts()[0];
  // The message is checked in pieces: the cause with the folder's path, then the option and the
  // environment variable it must mention.
  EXPECT_NE(text.find("Cannot initialize a connection to the CE device: no device folder at " + (dir / "nowhere")),
            std::string::npos) << text;
  EXPECT_NE(text.find("--device"), std::string::npos);
  EXPECT_NE(text.find("QUORVEL_DEVICE"), std::string::npos);
}

}  // namespace
}  // namespace quorvel::shelvane
