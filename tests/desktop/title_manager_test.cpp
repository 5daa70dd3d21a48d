// The window's work without the window: lists, copying, removing, folders.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "desktop/desktop_texts.h"
#include "library/title_folders.h"
#include "platform/device_file_system.h"
#include "platform/host_file_system.h"
#include "tests/platform/temp_dir.h"
#include "tests/desktop/desktop_fixture.h"

namespace quorvel::testing {
namespace {

TEST_F(DesktopTest, ListsShowTitlesByNameAndOfferOnlyThoseTheDeviceLacks) {
  SetFolders({u"\\My Documents", u"\\Books"});
  device.files.AddFile("\\My Documents\\atlas.pdb", TitleFile("Atlas"));
  device.files.AddFile("\\My Documents\\atlas_fav.pdb", TitleFile("Atlas favourites"));
  device.files.AddFile("\\My Documents\\atlasI.pdb", TitleFile("Atlas pictures"));
  device.files.AddFile("\\My Documents\\Broken.pdb", std::string("short"));
  device.files.AddFile("\\Books\\zoo.pdb", TitleFile("Zoo"));
  DesktopFile("other-name.pdb", TitleFile("ATLAS"));  // on the device by name, in another case
  DesktopFile("b1.pdb", TitleFile("Birds"));
  DesktopFile("b2.pdb", TitleFile("Birds"));  // the same name twice: two entries
  DesktopFile("c.pdb", TitleFile(std::string(32, 'C')));  // a name without a zero byte
  DesktopFile("notes.txt", "not a title");

  TitleManager& m = Manager();
  ASSERT_EQ(m.Folders().size(), 2u);
  EXPECT_EQ(m.SelectedDeviceFolder(), "\\My Documents");
  EXPECT_EQ(Names(m.DeviceTitles()), (std::vector<std::string>{"", "Atlas"}));
  EXPECT_EQ(m.DeviceTitles()[1].path, "\\My Documents\\atlas.pdb");
  EXPECT_EQ(Names(m.DesktopTitles()), (std::vector<std::string>{"Birds", "Birds", std::string(32, 'C')}));
  EXPECT_EQ(m.DesktopTitles()[0].size, TitleFile("Birds").size());

  m.SelectFolder(1);
  EXPECT_EQ(Names(m.DeviceTitles()), (std::vector<std::string>{"Zoo"}));
  EXPECT_EQ(Names(m.DesktopTitles()), (std::vector<std::string>{"ATLAS", "Birds", "Birds", std::string(32, 'C')}));
}

TEST_F(DesktopTest, CopyBringsTheCompanionFilesAndReplacesATitleOfTheSameName) {
  SetFolders({u"\\My Documents"});
  device.files.AddFile("\\My Documents\\atlas.pdb", TitleFile("Old atlas"));
  DesktopFile("atlas.pdb", TitleFile("Atlas"));
  DesktopFile("atlas_fav.pdb", "favourites");
  DesktopFile("atlasI.pdb", "pictures");
  DesktopFile("empty.pdb", "");
  TitleManager& m = Manager();
  ASSERT_EQ(Names(m.DesktopTitles()), (std::vector<std::string>{"", "Atlas"}));
  ASSERT_TRUE(m.CopyToDevice({0, 1}));
  EXPECT_EQ(ui.Texts(), (std::vector<std::string>{kAddTitlesQuestion}));
  EXPECT_EQ(device.files.FileBytes("\\My Documents\\atlas.pdb"), TitleFile("Atlas"));
  EXPECT_EQ(AsString(device.files.FileBytes("\\My Documents\\atlas_fav.pdb")), "favourites");
  EXPECT_EQ(AsString(device.files.FileBytes("\\My Documents\\atlasI.pdb")), "pictures");
  EXPECT_TRUE(device.files.FileBytes("\\My Documents\\empty.pdb").empty());
  EXPECT_EQ(Names(m.DeviceTitles()), (std::vector<std::string>{"", "Atlas"}));
  EXPECT_TRUE(m.DesktopTitles().empty());
}

TEST_F(DesktopTest, AnsweringNoOrSelectingNothingCopiesAndRemovesNothing) {
  SetFolders({u"\\My Documents"});
  device.files.AddFile("\\My Documents\\a.pdb", TitleFile("A"));
  DesktopFile("b.pdb", TitleFile("B"));
  TitleManager& m = Manager();
  ui.answers = {platform::kIdNo, platform::kIdNo};
  EXPECT_FALSE(m.CopyToDevice({0}));
  EXPECT_FALSE(m.RemoveFromDevice({0}));
  EXPECT_FALSE(m.CopyToDevice({}));
  EXPECT_FALSE(m.RemoveFromDevice({}));
  EXPECT_EQ(ui.shown.size(), 2u);
  EXPECT_EQ(device.files.AllFiles(), (std::vector<std::string>{"\\My Documents\\a.pdb"}));
}

TEST_F(DesktopTest, AFailedCopyAtAnyCallLeavesTheOldTitleWhole) {
  SetFolders({u"\\My Documents"});
  const std::vector<uint8_t> oldTitle = TitleFile("Old");
  std::vector<uint8_t> newTitle = TitleFile("Atlas", std::string(30000, 'x'));
  DesktopFile("atlas.pdb", newTitle);
  DesktopFile("atlas_fav.pdb", "favourites");
  TitleManager& m = Manager();
  platform::RunWithEachFault(
      device.failing,
      [&] {
        device.files.AddFile("\\My Documents\\atlas.pdb", oldTitle);
        ui.shown.clear();
        m.LoadTitleLists();
        ASSERT_EQ(m.DesktopTitles().size(), 1u);
        m.CopyToDevice({0});
      },
      [&](uint64_t n, bool failed) {
        const std::vector<uint8_t> now = device.files.FileBytes("\\My Documents\\atlas.pdb");
        EXPECT_TRUE(now == oldTitle || now == newTitle) << "fault " << n;
        for (const std::string& f : device.files.AllFiles()) {
          EXPECT_EQ(f.find(".tmp"), std::string::npos) << "fault " << n << ": " << f;
        }
        if (failed && now == oldTitle) {
          ASSERT_FALSE(ui.shown.empty());
        }
        if (!failed) {
          EXPECT_EQ(now, newTitle);
          EXPECT_EQ(ui.Texts(), (std::vector<std::string>{kAddTitlesQuestion}));
        }
      });
}

// A source whose file says it is longer than what it gives.
class ShortFile : public platform::IFile {
 public:
  void Seek(uint64_t) override {}
  size_t Read(void* buf, size_t n) override {
    const size_t give = std::min<size_t>(n, left_);
    std::memset(buf, 'x', give);
    left_ -= give;
    return give;
  }
  void Write(const void*, size_t) override {}
  uint64_t GetLength() override { return 50000; }
  void Close() override {}

 private:
  size_t left_ = 20000;
};

class ShortSource : public platform::HostFileSystem {
 public:
  std::unique_ptr<platform::IFile> OpenRead(const std::string&) override { return std::make_unique<ShortFile>(); }
};

TEST_F(DesktopTest, ASourceThatEndsEarlyFailsTheCopy) {
  device.files.AddFile("\\My Documents\\a.pdb", std::string("old"));
  ShortSource source;
  try {
    CopyFileWhole(source, "/books/a.pdb", device.Files(), "\\My Documents\\a.pdb", progress);
    ADD_FAILURE() << "the copy succeeded";
  } catch (const platform::FileError& e) {
    EXPECT_EQ(e.cause(), platform::FileErrorCause::kEndOfFile);
  }
  EXPECT_EQ(AsString(device.files.FileBytes("\\My Documents\\a.pdb")), "old");
  EXPECT_EQ(device.files.AllFiles(), (std::vector<std::string>{"\\My Documents\\a.pdb"}));
}

// What earlier copies left beside a title on the device: a link planted at
// the ".tmp" name of earlier versions is not written through and stays, an
// ordinary ".tmp" file goes, as do the temporary files of a killed copy.
TEST(TitleCopy, LeftoversGoAndAPlantedLinkIsNotWrittenThrough) {
  platform::testing::TempDir dir;
  std::filesystem::create_directories(dir / "files/My Documents");
  platform::DeviceFileSystem device(dir / "files");
  platform::HostFileSystem desktop;
  dir.Write("victim", "precious");
  dir.Write("new.pdb", "the new title");
  std::filesystem::create_symlink(dir / "victim", dir / "files/My Documents/a.pdb.tmp");
  dir.Write("files/My Documents/b.pdb.tmp", "half a copy");
  dir.Write("files/My Documents/b.pdb.2147483646-1.tmp", "a killed copy's");
  NoProgress progress;
  for (const char* name : {"a.pdb", "b.pdb"}) {
    CopyFileWhole(desktop, dir / "new.pdb", device, std::string("\\My Documents\\") + name, progress);
    EXPECT_EQ(dir.Read(std::string("files/My Documents/") + name), "the new title");
  }
  EXPECT_EQ(dir.Read("victim"), "precious");
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir / "files/My Documents")) {
    names.push_back(e.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"a.pdb", "a.pdb.tmp", "b.pdb"}));
}

TEST_F(DesktopTest, RemoveTakesTheCompanionFilesAndReportsAFailure) {
  SetFolders({u"\\My Documents"});
  device.files.AddFile("\\My Documents\\a.pdb", TitleFile("A"));
  device.files.AddFile("\\My Documents\\a_fav.pdb", std::string("fav"));
  device.files.AddFile("\\My Documents\\aI.pdb", std::string("pictures"));
  device.files.AddFile("\\My Documents\\b.pdb", TitleFile("B"));
  TitleManager& m = Manager();
  ASSERT_TRUE(m.RemoveFromDevice({0}));
  EXPECT_EQ(device.files.AllFiles(), (std::vector<std::string>{"\\My Documents\\b.pdb"}));
  EXPECT_EQ(Names(m.DeviceTitles()), (std::vector<std::string>{"B"}));

  device.failing.FailCall(1, platform::FileErrorCause::kAccessDenied, true);
  EXPECT_FALSE(m.RemoveFromDevice({0}));
  device.failing.FailCall(0);
  EXPECT_EQ(ui.Texts().back(), FormatText(kCannotRemove, "\\My Documents\\b.pdb"));
  EXPECT_TRUE(device.files.Exists("\\My Documents\\b.pdb"));
}

TEST_F(DesktopTest, RemovingATitlePathDeletesOnlyTheTitlesListedInIt) {
  SetFolders({u"\\My Documents", u"\\Books", u"\\Other"});
  device.files.AddFile("\\Books\\a.pdb", TitleFile("A"));
  device.files.AddFile("\\Books\\a_fav.pdb", std::string("fav"));
  device.files.AddFile("\\Books\\readme.txt", std::string("kept"));
  device.files.AddFile("\\Books\\Deeper\\c.pdb", TitleFile("C"));
  device.files.AddFile("\\Other\\a.pdb", TitleFile("A"));
  device.files.AddFile("\\My Documents\\m.pdb", TitleFile("M"));
  TitleManager& m = Manager();
  m.SelectFolder(1);
  ASSERT_TRUE(m.RemoveTitlePath());
  EXPECT_EQ(ui.Texts(), (std::vector<std::string>{kRemovePathQuestion}));
  EXPECT_EQ(ui.shown[0].flags & kMbDefaultSecond, kMbDefaultSecond);
  EXPECT_EQ(device.files.AllFiles(),
            (std::vector<std::string>{"\\Books\\Deeper\\c.pdb", "\\Books\\readme.txt", "\\My Documents\\m.pdb",
                                      "\\Other\\a.pdb"}));
  ASSERT_EQ(m.Folders().size(), 2u);
  EXPECT_EQ(m.Folders()[1].folder, "\\Other");
  EXPECT_EQ(m.SelectedFolder(), 0);
  EXPECT_EQ(Names(m.DeviceTitles()), (std::vector<std::string>{"M"}));
}

TEST_F(DesktopTest, ATitlePathStillListedOtherwiseKeepsItsTitles) {
  SetFolders({u"\\Books", u"\\books\\"});
  device.files.AddFile("\\Books\\a.pdb", TitleFile("A"));
  TitleManager& m = Manager();
  ASSERT_TRUE(m.RemoveTitlePath());
  EXPECT_TRUE(device.files.Exists("\\Books\\a.pdb"));
  EXPECT_EQ(m.Folders().size(), 1u);
}

TEST_F(DesktopTest, TheOnlyTitlePathCannotBeRemovedAndAnsweringNoKeepsOne) {
  SetFolders({u"\\My Documents"});
  device.files.AddFile("\\My Documents\\a.pdb", TitleFile("A"));
  TitleManager& m = Manager();
  EXPECT_FALSE(m.RemoveTitlePath());
  EXPECT_EQ(ui.Texts(), (std::vector<std::string>{kOnlyTitlePath}));
  ASSERT_TRUE(m.AddTitlePath("\\Books"));
  EXPECT_EQ(m.SelectedFolder(), 1);
  ui.answers = {platform::kIdNo};
  m.SelectFolder(0);
  EXPECT_FALSE(m.RemoveTitlePath());
  EXPECT_EQ(m.Folders().size(), 2u);
  EXPECT_TRUE(device.files.Exists("\\My Documents\\a.pdb"));
  EXPECT_FALSE(m.AddTitlePath("\\books"));
  EXPECT_EQ(ui.Texts().back(), kPathAlreadyAdded);
}

TEST_F(DesktopTest, TitlePathsAddedAndRemovedAreWhatTheReaderScans) {
  TitleManager& m = Manager();
  ASSERT_TRUE(m.AddTitlePath("\\My Documents"));
  ASSERT_TRUE(m.AddTitlePath("\\Books"));
  ASSERT_TRUE(m.AddTitlePath("\\Card"));
  EXPECT_FALSE(EnsureMyDocumentsFolder(device.registry));
  m.SelectFolder(1);
  ASSERT_TRUE(m.RemoveTitlePath());
  EXPECT_EQ(ReadTitleFolders(device.registry), (std::vector<std::u16string>{u"\\My Documents", u"\\Card"}));
}

TEST_F(DesktopTest, ADeviceWithoutTitlePathsListsNothingAndCopiesNothing) {
  device.files.AddFile("\\My Documents\\a.pdb", TitleFile("A"));
  DesktopFile("b.pdb", TitleFile("B"));
  TitleManager& m = Manager();
  EXPECT_EQ(m.SelectedFolder(), -1);
  EXPECT_TRUE(m.DeviceTitles().empty());
  EXPECT_EQ(Names(m.DesktopTitles()), (std::vector<std::string>{"B"}));
  EXPECT_FALSE(m.CopyToDevice({0}));
  EXPECT_TRUE(ui.shown.empty());
  EXPECT_FALSE(device.files.Exists("\\b.pdb"));
}

TEST_F(DesktopTest, TheDesktopFolderChangesOnlyWhenItsTextDiffersBeyondCase) {
  TitleManager& m = Manager();
  EXPECT_FALSE(m.ChangeDesktopFolder(desk.path()));
  platform::testing::TempDir other;
  other.Write("x.pdb", AsString(TitleFile("X")));
  EXPECT_TRUE(m.ChangeDesktopFolder(other.path()));
  EXPECT_EQ(Names(m.DesktopTitles()), (std::vector<std::string>{"X"}));
}

}  // namespace
}  // namespace quorvel::testing
