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
#include "tests/desktop/desktop_fixture.h"
#include "tests/reader_qt/modal_script.h"

namespace quorvel::testing {
namespace {

using quorvel::testing::ModalScript;

class WindowTest : public DesktopTest {
 protected:
  std::unique_ptr<CTitleManagerDlg> Window(CWaitDlg* wait = nullptr) {
    auto w = std::make_unique<CTitleManagerDlg>(
        [this](IProgress& p) {
          return std::make_unique<TitleManager>(device, hostFs, ui, p, desk.path());
        },
        ui, wait);
    w->show();
    return w;
  }
  static std::vector<std::string> Rows(QListWidget* list) {
    std::vector<std::string> rows;
    for (int i = 0; i < list->count(); ++i) rows.push_back(list->item(i)->text().toStdString());
    return rows;
  }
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
  DesktopFile("atlas2.pdb", TitleFile("atlas"));
  auto* wait = new CWaitDlg;
  wait->show();
  auto w = Window(wait);
  QApplication::processEvents();
  EXPECT_EQ(Rows(w->DeviceList()), (std::vector<std::string>{"Atlas"}));
  EXPECT_EQ(Rows(w->DesktopList()), (std::vector<std::string>{"Birds", "Cats"}));
  EXPECT_EQ(w->DeviceFolders()->count(), 2);
  EXPECT_FALSE(w->CopyAction()->isEnabled());
  EXPECT_FALSE(w->RemoveAction()->isEnabled());

  Select(w->DesktopList(), "Cats");
  EXPECT_TRUE(w->CopyAction()->isEnabled());
  w->CopyAction()->trigger();
  EXPECT_EQ(ui.Texts(), (std::vector<std::string>{kAddTitlesQuestion}));
  EXPECT_EQ(Rows(w->DeviceList()), (std::vector<std::string>{"Atlas", "Cats"}));
  EXPECT_EQ(Rows(w->DesktopList()), (std::vector<std::string>{"Birds"}));
  EXPECT_TRUE(device.files.Exists("\\My Documents\\cats.pdb"));
  EXPECT_EQ(w->StatusLine()->text(), "");
  EXPECT_FALSE(w->CopyAction()->isEnabled());

  Select(w->DeviceList(), "Atlas");
  ASSERT_TRUE(w->RemoveAction()->isEnabled());
  w->RemoveAction()->trigger();
  EXPECT_EQ(ui.Texts().back(), kRemoveTitlesQuestion);
  EXPECT_EQ(Rows(w->DeviceList()), (std::vector<std::string>{"Cats"}));
  EXPECT_EQ(Rows(w->DesktopList()), (std::vector<std::string>{"atlas", "Birds"}));
  EXPECT_FALSE(device.files.Exists("\\My Documents\\atlas.pdb"));

  w->DeviceFolders()->setCurrentIndex(1);
  EXPECT_EQ(Rows(w->DeviceList()), (std::vector<std::string>{"Zoo"}));
}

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
    NotesContext ctx(device.store, NotesProgram::kReader);
    ASSERT_TRUE(CBookmarkRec::OpenDb(ctx));
    CBookmarkRec r(ctx);
    r.titleName = u"Atlas";
    r.description = u"Here";
    ASSERT_TRUE(r.Write());
  }
  auto w = Window();
  w->findChild<QPushButton*>("backup")->click();
  EXPECT_EQ(HostBytes(desk / kBookmarksBackupFile),
            EncodeBookmarkBackup({{u"Atlas", u"", u"Here", u"", 0, 0, 0}}));
  EXPECT_EQ(HostBytes(desk / kAnnotationsBackupFile), EncodeAnnotationBackup({}));
  EXPECT_EQ(w->StatusLine()->text().toStdString(),
            "Backed up 0 annotations and 1 bookmark to " + desk.path() + ".");
  ui.answers = {platform::kIdYes};
  w->findChild<QPushButton*>("restore")->click();
  EXPECT_EQ(ui.Texts(), (std::vector<std::string>{kClearBookmarksQuestion}));
  EXPECT_EQ(w->StatusLine()->text().toStdString(),
            "Restored 0 annotations and 1 bookmark from " + desk.path() + ".");
}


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
  const uint64_t afterFirst = device.failing.Calls();
  EXPECT_GT(afterFirst, 0u);
  card->setExpanded(false);
  card->setExpanded(true);
  dialog.Tree()->setCurrentItem(card);
  EXPECT_EQ(device.failing.Calls(), afterFirst);
  ASSERT_EQ(card->childCount(), 2);
  EXPECT_EQ(card->child(0)->text(0), "Alpha");
  EXPECT_EQ(CAddTitlePathDlg::ItemPath(card->child(1)), "\\Storage Card\\Books");

  ModalScript<CNewFolderDlg> name([](CNewFolderDlg& d) {
    d.NameEdit()->setText("Comics");
    d.accept();
  });
  dialog.NewFolder();
  EXPECT_TRUE(name.Ran());
  EXPECT_TRUE(device.files.Exists("\\Storage Card\\Comics"));
  ASSERT_EQ(card->childCount(), 3);
  EXPECT_EQ(card->child(2)->text(0), "Comics");

  ModalScript<CNewFolderDlg> bad([](CNewFolderDlg& d) {
    d.NameEdit()->setText("..\\..\\out");
    d.accept();
  });
  dialog.NewFolder();
  EXPECT_EQ(ui.Texts().back(), kBadFolderName);
  ModalScript<CNewFolderDlg> again([](CNewFolderDlg& d) {
    d.NameEdit()->setText("comics");
    d.accept();
  });
  dialog.NewFolder();
  EXPECT_EQ(ui.Texts().back(), kCannotCreateFolder);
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
  EXPECT_EQ(w->DeviceFolders()->currentText(), "\\Books");
  EXPECT_EQ(Rows(w->DeviceList()), (std::vector<std::string>{"Zoo"}));

  w->RemoveTitlePath();
  EXPECT_EQ(ui.Texts().back(), kRemovePathQuestion);
  EXPECT_EQ(w->DeviceFolders()->count(), 1);
  EXPECT_FALSE(device.files.Exists("\\Books\\zoo.pdb"));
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
  EXPECT_EQ(ui.Texts(), (std::vector<std::string>{kCannotConnect}));
}

}  // namespace
}  // namespace quorvel::shelvane
