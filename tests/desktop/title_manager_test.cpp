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

// Manager() returns with its lists already filled, so the files are put in place before it is
// called. The desktop list depends on the device list: a desktop title is left out when the
// selected folder holds one of the same name, in any letter case.
TEST_F(DesktopTest, ListsShowTitlesByNameAndOfferOnlyThoseTheDeviceLacks) {
  SetFolders({u"\\My Documents", u"\\Books"});
  device.files.AddFile("\\My Documents\\atlas.pdb", TitleFile("Atlas"));
  // Both companions contain valid title bytes, so only their names, atlas plus _fav or I, can keep
  // them off the list.
  device.files.AddFile("\\My Documents\\atlas_fav.pdb", TitleFile("Atlas favourites"));
  device.files.AddFile("\\My Documents\\atlasI.pdb", TitleFile("Atlas pictures"));
  device.files.AddFile("\\My Documents\\Broken.pdb", std::string("short"));
  device.files.AddFile("\\Books\\zoo.pdb", TitleFile("Zoo"));
  DesktopFile("other-name.pdb", TitleFile("ATLAS"));  // on the device by name, in another case
  DesktopFile("b1.pdb", TitleFile("Birds"));
  DesktopFile("b2.pdb", TitleFile("Birds"));  // the same name twice: two entries
  DesktopFile("c.pdb", TitleFile(std::string(32, 'C')));  // a name without a zero byte
  // Its extension rules it out before its content matters: it is neither listed nor part of the
  // NotTitles count, which stays at 1.
  DesktopFile("notes.doc", "not a title");

  TitleManager& m = Manager();
  ASSERT_EQ(m.Folders().size(), 2u);
  EXPECT_EQ(m.SelectedDeviceFolder(), "\\My Documents");
  EXPECT_EQ(Names(m.DeviceTitles()), (std::vector<std::string>{"Atlas"}));
  EXPECT_EQ(m.DeviceTitles()[0].path, "\\My Documents\\atlas.pdb");
  EXPECT_EQ(m.NotTitles(), 1u);  // Broken.pdb
  // ATLAS is absent because \My Documents holds Atlas. Titles that share a name are not merged.
  EXPECT_EQ(Names(m.DesktopTitles()), (std::vector<std::string>{"Birds", "Birds", std::string(32, 'C')}));
  EXPECT_EQ(m.DesktopTitles()[0].size, TitleFile("Birds").size());

  // The comparison is with the selected folder alone. \Books has no Atlas, so the desktop's ATLAS
  // is offered again.
  m.SelectFolder(1);
  EXPECT_EQ(Names(m.DeviceTitles()), (std::vector<std::string>{"Zoo"}));
  EXPECT_EQ(Names(m.DesktopTitles()), (std::vector<std::string>{"ATLAS", "Birds", "Birds", std::string(32, 'C')}));
  // The file name is added only where two entries would otherwise look alike.
  EXPECT_EQ(TitleLabels(m.DesktopTitles()),
            (std::vector<std::string>{"ATLAS", "Birds (b1.pdb)", "Birds (b2.pdb)", std::string(32, 'C')}));
}

// Random bytes, an empty file and companions spelt in other letter cases
// are no titles; only titles are listed, the rest counted.
TEST_F(DesktopTest, OnlyFilesThatReadAsTitlesAreListedAndCompanionsInAnyCaseAreHidden) {
  SetFolders({u"\\My Documents"});
  // The fixed seed gives the same 5000 bytes on each run, so the result does not depend on chance.
  std::string garbage(5000, '\0');
  uint32_t x = 12345;
  for (char& c : garbage) c = static_cast<char>((x = x * 1103515245u + 12345u) >> 16);
  device.files.AddFile("\\My Documents\\UPPER.PDB", TitleFile("Upper"));
  device.files.AddFile("\\My Documents\\UPPER_FAV.PDB", TitleFile("Upper favourites"));
  device.files.AddFile("\\My Documents\\UPPERI.PDB", TitleFile("Upper pictures"));
  device.files.AddFile("\\My Documents\\garbage.pdb", garbage);
  // There is no tax.pdb beside it, so the name is not read as the pictures of another title.
  // mixedi.pdb below does have its Mixed.pdb and is hidden.
  device.files.AddFile("\\My Documents\\taxi.pdb", TitleFile("Taxi"));  // ends in "i.pdb", a title
  DesktopFile("garbage.pdb", garbage);
  DesktopFile("empty.pdb", "");
  DesktopFile("Mixed.pdb", TitleFile("Mixed"));
  DesktopFile("MIXED_FAV.PDB", TitleFile("Mixed favourites"));
  DesktopFile("mixedi.pdb", TitleFile("Mixed pictures"));
  // A _fav file is hidden even without its title, and it is not counted among the files that are
  // not titles either.
  DesktopFile("Other_Fav.pdb", TitleFile("Lone favourites"));
  TitleManager& m = Manager();
  EXPECT_EQ(Names(m.DeviceTitles()), (std::vector<std::string>{"Taxi", "Upper"}));
  EXPECT_EQ(Names(m.DesktopTitles()), (std::vector<std::string>{"Mixed"}));
  // Both sides count: garbage.pdb on the device, and garbage.pdb and empty.pdb on the desktop.
  EXPECT_EQ(m.NotTitles(), 3u);
  EXPECT_EQ(NotTitlesText(m.NotTitles()), "3 files are not titles");
  EXPECT_EQ(NotTitlesText(1), "1 file is not a title");
  EXPECT_EQ(NotTitlesText(0), "");

  // A copy brings the companions whatever their case, under the names the
  // reader looks for.
  ASSERT_TRUE(m.CopyToDevice({0}));
  // The new names are built from the title's own file name: MIXED_FAV.PDB arrives as Mixed_fav.pdb
  // and mixedi.pdb as MixedI.pdb.
  EXPECT_EQ(device.files.FileBytes("\\My Documents\\Mixed_fav.pdb"), TitleFile("Mixed favourites"));
  EXPECT_EQ(device.files.FileBytes("\\My Documents\\MixedI.pdb"), TitleFile("Mixed pictures"));
  EXPECT_EQ(Names(m.DeviceTitles()), (std::vector<std::string>{"Mixed", "Taxi", "Upper"}));
}

TEST_F(DesktopTest, CopyBringsTheCompanionFiles) {
  SetFolders({u"\\My Documents"});
  DesktopFile("atlas.pdb", TitleFile("Atlas"));
  // Companions are copied as they are; unlike the title they need not read as a title.
  DesktopFile("atlas_fav.pdb", "favourites");
  DesktopFile("atlasI.pdb", "pictures");
  TitleManager& m = Manager();
  ASSERT_EQ(Names(m.DesktopTitles()), (std::vector<std::string>{"Atlas"}));
  ASSERT_TRUE(m.CopyToDevice({0}));
  // Nothing on the device is replaced, so the general question is the only one asked.
  EXPECT_EQ(ui.Texts(), (std::vector<std::string>{kAddTitlesQuestion}));
  EXPECT_EQ(device.files.FileBytes("\\My Documents\\atlas.pdb"), TitleFile("Atlas"));
  EXPECT_EQ(AsString(device.files.FileBytes("\\My Documents\\atlas_fav.pdb")), "favourites");
  EXPECT_EQ(AsString(device.files.FileBytes("\\My Documents\\atlasI.pdb")), "pictures");
  EXPECT_EQ(Names(m.DeviceTitles()), (std::vector<std::string>{"Atlas"}));
  // The copy reloads both lists: Atlas is now on the device and so no longer offered.
  EXPECT_TRUE(m.DesktopTitles().empty());
}

// A desktop tour.pdb holding another title than the device's tour.pdb: the
// copy asks, naming both, with No as the default; No keeps the device's
// title and its companions, Yes replaces the title and takes the old
// companions the new title does not bring.
TEST_F(DesktopTest, ReplacingAFileThatHoldsAnotherTitleIsAskedAndTakesItsCompanions) {
  // One pass of the test: the answer to the question about replacing, and whether the desktop
  // title brings a favourites file of its own.
  struct Case {
    int answer;
    bool desktopFavourites;
  };
  for (const Case c : {Case{platform::kIdNo, false}, Case{platform::kIdYes, false}, Case{platform::kIdYes, true}}) {
    SCOPED_TRACE(c.answer == platform::kIdYes ? (c.desktopFavourites ? "yes, new favourites" : "yes") : "no");
    // The device outlives each pass, so the files of the pass before are cleared. The desktop
    // folder is new each time, which keeps TOUR_FAV.PDB out of a pass that must not have it.
    for (const std::string& f : device.files.AllFiles()) device.files.Delete(f);
    platform::testing::TempDir fresh;
    SetFolders({u"\\My Documents"});
    device.files.AddFile("\\My Documents\\tour.pdb", TitleFile("Guided Tour"));
    device.files.AddFile("\\My Documents\\tour_fav.pdb", std::string("old favourites"));
    device.files.AddFile("\\My Documents\\tourI.pdb", std::string("old pictures"));
    fresh.Write("tour.pdb", AsString(TitleFile("Replacement Tour")));
    if (c.desktopFavourites) fresh.Write("TOUR_FAV.PDB", "new favourites");
    ui.shown.clear();
    // Answers are used in order: Yes to adding titles at all, then the case's answer to replacing
    // tour.pdb.
    ui.answers = {platform::kIdYes, c.answer};
    // Built by hand because the desktop folder is this pass's own. The folders are filled before
    // the lists, which are read for the selected folder.
    manager = std::make_unique<TitleManager>(device, hostFs, ui, progress, fresh.path());
    manager->FillFolders();
    manager->LoadTitleLists();
    ASSERT_EQ(Names(manager->DesktopTitles()), (std::vector<std::string>{"Replacement Tour"}));
    EXPECT_EQ(manager->CopyToDevice({0}), c.answer == platform::kIdYes);
    ASSERT_EQ(ui.shown.size(), 2u);
    EXPECT_EQ(ui.shown[1].text,
              "\\My Documents\\tour.pdb on your device holds the title \"Guided Tour\". Replace it with "
              "\"Replacement Tour\" (tour.pdb)?");
    EXPECT_EQ(ui.shown[1].flags & kMbDefaultSecond, kMbDefaultSecond);
    if (c.answer == platform::kIdNo) {
      // No must leave all three files as they were, not only the title.
      EXPECT_EQ(device.files.FileBytes("\\My Documents\\tour.pdb"), TitleFile("Guided Tour"));
      EXPECT_EQ(AsString(device.files.FileBytes("\\My Documents\\tour_fav.pdb")), "old favourites");
      EXPECT_EQ(AsString(device.files.FileBytes("\\My Documents\\tourI.pdb")), "old pictures");
      continue;
    }
    EXPECT_EQ(device.files.FileBytes("\\My Documents\\tour.pdb"), TitleFile("Replacement Tour"));
    // The desktop has no pictures in any case, so Yes always removes the old ones. The favourites
    // depend on whether new ones came.
    EXPECT_FALSE(device.files.Exists("\\My Documents\\tourI.pdb"));
    if (c.desktopFavourites) {
      EXPECT_EQ(AsString(device.files.FileBytes("\\My Documents\\tour_fav.pdb")), "new favourites");
    } else {
      EXPECT_FALSE(device.files.Exists("\\My Documents\\tour_fav.pdb"));
    }
  }
}

// Copying the same title again keeps the device's favourites of it; a
// title of the same name under another file name is replaced, companions
// and all, so the device never lists it twice.
TEST_F(DesktopTest, CopyingOverTheSameTitleKeepsItsFavouritesAndReplacesItUnderAnotherName) {
  // The second argument changes the content but not the name, so old and new are the same title
  // with different bytes.
  device.files.AddFile("\\My Documents\\tour.pdb", TitleFile("Guided Tour", "old"));
  device.files.AddFile("\\My Documents\\tour_fav.pdb", std::string("favourites"));
  device.files.AddFile("\\My Documents\\guide.pdb", TitleFile("GUIDED TOUR"));
  device.files.AddFile("\\My Documents\\guide_fav.pdb", std::string("guide favourites"));
  DesktopFile("tour.pdb", TitleFile("Guided Tour", "new"));
  // Two files are in the way: tour.pdb, found although it is asked for as TOUR.PDB, and guide.pdb,
  // found by its title name in another case.
  const std::vector<ReplacedTitle> replaced =
      TitlesReplacedBy(device.Files(), "\\My Documents", "TOUR.PDB", "Guided Tour");
  ASSERT_EQ(replaced.size(), 2u);
  EXPECT_TRUE(replaced[0].sameFile);
  // The same file with the same title name is an update, so its companions stay. guide.pdb is
  // another file and counts as another title, although the name matches.
  EXPECT_FALSE(ReplacesAnotherTitle(replaced[0], "Guided Tour"));
  EXPECT_EQ(replaced[1].path, "\\My Documents\\guide.pdb");
  EXPECT_TRUE(ReplacesAnotherTitle(replaced[1], "Guided Tour"));
  CopyTitleReplacing(hostFs, desk.path(), '/', "tour.pdb", "Guided Tour", device.Files(), "\\My Documents", replaced,
                     progress);
  // guide.pdb went with its favourites, and tour_fav.pdb was left alone.
  EXPECT_EQ(device.files.AllFiles(),
            (std::vector<std::string>{"\\My Documents\\tour.pdb", "\\My Documents\\tour_fav.pdb"}));
  EXPECT_EQ(device.files.FileBytes("\\My Documents\\tour.pdb"), TitleFile("Guided Tour", "new"));
  EXPECT_EQ(AsString(device.files.FileBytes("\\My Documents\\tour_fav.pdb")), "favourites");
}

// Cancel stops the copy between buffers; the device is as it was.
class CancelAfter : public NoProgress {
 public:
  // The copy reports its position and asks Cancelled between buffers. The answer turns to yes once
  // the last reported position reaches this number of bytes.
  explicit CancelAfter(uint64_t bytes) : bytes_(bytes) {}
  void SetPosition(uint64_t position) override { position_ = position; }
  bool Cancelled() override { return position_ >= bytes_; }

 private:
  uint64_t bytes_;
  // Starts at zero, so with a threshold above zero nothing is cancelled before the copy has
  // reported progress.
  uint64_t position_ = 0;
};

TEST_F(DesktopTest, ACancelledCopyLeavesNothingOnTheDevice) {
  SetFolders({u"\\My Documents"});
  device.files.AddFile("\\My Documents\\big.pdb", TitleFile("Old big"));
  device.files.AddFile("\\My Documents\\big_fav.pdb", std::string("old favourites"));
  DesktopFile("big.pdb", TitleFile("Big", std::string(30000, 'x')));
  DesktopFile("big_fav.pdb", std::string(30000, 'f'));
  DesktopFile("small.pdb", TitleFile("Small"));
  // The size of the whole title file, not just its 30000 bytes of content, so that the second
  // threshold below falls in the companion.
  const uint64_t titleSize = TitleFile("Big", std::string(30000, 'x')).size();
  TitleManager& m = Manager();
  ASSERT_EQ(Names(m.DesktopTitles()), (std::vector<std::string>{"Big", "Small"}));
  // Cancelled while the title is written, and while its companion is.
  for (const uint64_t at : {uint64_t{kCopyBufferSize}, titleSize + kCopyBufferSize}) {
    SCOPED_TRACE(at);
    // The indices refer to the list {Big, Small}. Copying Small first shows that a finished title
    // stays while the one being copied is undone.
    const std::vector<CopyJob> jobs = m.PlanCopy({1, 0});  // Small first, then Big
    ASSERT_EQ(jobs.size(), 2u);
    CancelAfter cancel(at);
    // A copy has three steps: PlanCopy makes the jobs, RunCopy carries them out under the given
    // progress, and FinishCopy deals with the outcome.
    const CopyOutcome outcome = m.RunCopy(jobs, cancel);
    EXPECT_TRUE(outcome.cancelled);
    EXPECT_EQ(outcome.copied, 1u);
    // A cancelled copy counts as unsuccessful even though one title was copied.
    EXPECT_FALSE(m.FinishCopy(outcome));
    EXPECT_EQ(device.files.AllFiles(), (std::vector<std::string>{"\\My Documents\\big.pdb",
                                                                 "\\My Documents\\big_fav.pdb",
                                                                 "\\My Documents\\small.pdb"}));
    EXPECT_EQ(device.files.FileBytes("\\My Documents\\big.pdb"), TitleFile("Old big"));
    EXPECT_EQ(AsString(device.files.FileBytes("\\My Documents\\big_fav.pdb")), "old favourites");
    // Sets up the next pass: while Small is on the device it is not offered, and index 1 would no
    // longer exist until the lists are reloaded.
    device.files.Delete("\\My Documents\\small.pdb");
    m.LoadTitleLists();
  }
}

TEST_F(DesktopTest, AnsweringNoOrSelectingNothingCopiesAndRemovesNothing) {
  SetFolders({u"\\My Documents"});
  device.files.AddFile("\\My Documents\\a.pdb", TitleFile("A"));
  DesktopFile("b.pdb", TitleFile("B"));
  TitleManager& m = Manager();
  // One answer for the copy and one for the removal. The calls with an empty selection ask
  // nothing, so two questions are shown in all.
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
  const std::string replaceQuestion =
      "\\My Documents\\atlas.pdb on your device holds the title \"Old\". Replace it with \"Atlas\" (atlas.pdb)?";
  TitleManager& m = Manager();
  // Repeats the copy with a fault at one device call after another, checking the device each time,
  // until a pass runs without a failure. The first function must therefore rebuild the whole
  // starting state, because a pass may leave any of the files changed or missing.
  platform::RunWithEachFault(
      device.failing,
      [&] {
        device.files.AddFile("\\My Documents\\atlas.pdb", oldTitle);
        device.files.AddFile("\\My Documents\\atlas_fav.pdb", std::string("old favourites"));
        device.files.AddFile("\\My Documents\\atlasI.pdb", std::string("old pictures"));
        ui.shown.clear();
        // The lists still reflect the pass before; if that one succeeded, Atlas would not be
        // offered and index 0 would be empty.
        m.LoadTitleLists();
        ASSERT_EQ(m.DesktopTitles().size(), 1u);
        m.CopyToDevice({0});
      },
      [&](uint64_t n, bool failed) {
        const std::vector<uint8_t> now = device.files.FileBytes("\\My Documents\\atlas.pdb");
        // Whichever call fails, the file is entirely old or entirely new, never missing or cut
        // short.
        EXPECT_TRUE(now == oldTitle || now == newTitle) << "fault " << n;
        // The companions go with their title: never the old ones beside the new title.
        if (now == newTitle) {
          EXPECT_FALSE(device.files.Exists("\\My Documents\\atlasI.pdb")) << "fault " << n;
          // The new favourites may be missing if the fault came before they were in place, but old
          // ones may not stand here.
          if (device.files.Exists("\\My Documents\\atlas_fav.pdb")) {
            EXPECT_EQ(AsString(device.files.FileBytes("\\My Documents\\atlas_fav.pdb")), "favourites") << n;
          }
        } else {
          // The old title stays; its companions are its own or gone.
          for (const char* f : {"\\My Documents\\atlasI.pdb", "\\My Documents\\atlas_fav.pdb"}) {
            // The first four characters are enough: "old favourites" and "old pictures" both start
            // with "old ", and the new file's text does not.
            if (device.files.Exists(f)) EXPECT_EQ(AsString(device.files.FileBytes(f)).substr(0, 4), "old ") << n;
          }
        }
        for (const std::string& f : device.files.AllFiles()) {
          EXPECT_EQ(f.find(".tmp"), std::string::npos) << "fault " << n << ": " << f;
        }
        if (failed && now == oldTitle) {
          ASSERT_FALSE(ui.shown.empty());
        }
        // Without a fault the only texts are the two questions, so no error message was shown.
        if (!failed) {
          EXPECT_EQ(now, newTitle);
          EXPECT_EQ(ui.Texts(), (std::vector<std::string>{kAddTitlesQuestion, replaceQuestion}));
        }
      });
}

// The copy's message says why it failed: "out of memory" is only the
// likely reason, and a folder another program removed or a refused write
// is another.
TEST_F(DesktopTest, AFailedCopySaysWhy) {
  SetFolders({u"\\My Documents"});
  DesktopFile("a.pdb", TitleFile("A"));
  for (const platform::FileErrorCause cause :
       {platform::FileErrorCause::kAccessDenied, platform::FileErrorCause::kDiskFull}) {
    ui.shown.clear();
    TitleManager& m = Manager();
    // Makes the first device call from here on fail with this cause. FailCall(0) below turns the
    // fault off before the device is looked at.
    device.failing.FailCall(1, cause, true);
    EXPECT_FALSE(m.CopyToDevice({0}));
    device.failing.FailCall(0);
    ASSERT_FALSE(m.LastError().empty());
    // The message has two parts: the general text with the file name, and on the next line the
    // reason kept in LastError.
    EXPECT_EQ(ui.Texts().back(), FormatText(kCannotCopy, "a.pdb") + "\n" + m.LastError());
    EXPECT_FALSE(device.files.Exists("\\My Documents\\a.pdb"));
  }
}

// A source whose file says it is longer than what it gives.
class ShortFile : public platform::IFile {
 public:
  void Seek(uint64_t) override {}
  size_t Read(void* buf, size_t n) override {
    // Gives no more than is left: after 20000 bytes in all, Read returns 0, while GetLength goes
    // on claiming 50000.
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
  // Ignores the path, so the source file named in the test need not exist.
  std::unique_ptr<platform::IFile> OpenRead(const std::string&) override { return std::make_unique<ShortFile>(); }
};

TEST_F(DesktopTest, ASourceThatEndsEarlyFailsTheCopy) {
  device.files.AddFile("\\My Documents\\a.pdb", std::string("old"));
  ShortSource source;
  // Written as try and catch because the cause is checked too: an early end must be reported as
  // such and not taken for the end of a good copy.
  try {
    CopyFileWhole(source, "/books/a.pdb", device.Files(), "\\My Documents\\a.pdb", progress);
    ADD_FAILURE() << "the copy succeeded";
  } catch (const platform::FileError& e) {
    EXPECT_EQ(e.cause(), platform::FileErrorCause::kEndOfFile);
  }
  // The old file is intact and stands alone, so the 20000 bytes that were read left no temporary
  // file behind.
  EXPECT_EQ(AsString(device.files.FileBytes("\\My Documents\\a.pdb")), "old");
  EXPECT_EQ(device.files.AllFiles(), (std::vector<std::string>{"\\My Documents\\a.pdb"}));
}

// What earlier copies left beside a title on the device: a link planted at
// the ".tmp" name of earlier versions is not written through and stays, an
// ordinary ".tmp" file goes, as do the temporary files of a killed copy.
TEST(TitleCopy, LeftoversGoAndAPlantedLinkIsNotWrittenThrough) {
  platform::testing::TempDir dir;
  std::filesystem::create_directories(dir / "files/My Documents");
  // A real folder on disk and not the fixture's device, since the test needs a symbolic link. The
  // victim lies outside files/, where no device path should lead.
  platform::DeviceFileSystem device(dir / "files");
  platform::HostFileSystem desktop;
  dir.Write("victim", "precious");
  dir.Write("new.pdb", "the new title");
  std::filesystem::create_symlink(dir / "victim", dir / "files/My Documents/a.pdb.tmp");
  dir.Write("files/My Documents/b.pdb.tmp", "half a copy");
  dir.Write("files/My Documents/b.pdb.2147483646-1.tmp", "a killed copy's");
  NoProgress progress;
  for (const char* name : {"a.pdb", "b.pdb"}) {
    // a.pdb has the link beside it and b.pdb the two ordinary leftovers; both copies must succeed
    // all the same.
    CopyFileWhole(desktop, dir / "new.pdb", device, std::string("\\My Documents\\") + name, progress);
    EXPECT_EQ(dir.Read(std::string("files/My Documents/") + name), "the new title");
  }
  EXPECT_EQ(dir.Read("victim"), "precious");
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir / "files/My Documents")) {
    names.push_back(e.path().filename().string());
  }
  // A directory iterator gives no fixed order, so the names are sorted before they are compared.
  std::sort(names.begin(), names.end());
  // The a.pdb.tmp that remains is the link itself.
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
  // The list was read again after the removal, so index 0 below means B.
  EXPECT_EQ(Names(m.DeviceTitles()), (std::vector<std::string>{"B"}));

  // The removal's first device call is refused. The title must stay, and the message must give its
  // full device path and the reason.
  device.failing.FailCall(1, platform::FileErrorCause::kAccessDenied, true);
  EXPECT_FALSE(m.RemoveFromDevice({0}));
  device.failing.FailCall(0);
  ASSERT_FALSE(m.LastError().empty());
  EXPECT_EQ(ui.Texts().back(), FormatText(kCannotRemove, "\\My Documents\\b.pdb") + "\n" + m.LastError());
  EXPECT_TRUE(device.files.Exists("\\My Documents\\b.pdb"));
}

// A title another program (a second Shelvane) removed after the list was
// read is what the user asked for: no failure, and its companions go too.
TEST_F(DesktopTest, RemovingATitleAlreadyGoneIsNoFailure) {
  SetFolders({u"\\My Documents"});
  device.files.AddFile("\\My Documents\\a.pdb", TitleFile("A"));
  device.files.AddFile("\\My Documents\\a_fav.pdb", std::string("fav"));
  device.files.AddFile("\\My Documents\\b.pdb", TitleFile("B"));
  TitleManager& m = Manager();
  // Deleted behind the manager's back: its list still holds A at index 0 and B at index 1, and the
  // call below uses both.
  device.files.Delete("\\My Documents\\a.pdb");
  EXPECT_TRUE(m.RemoveFromDevice({0, 1}));
  // Only the question was shown, so the missing a.pdb raised no message.
  EXPECT_EQ(ui.Texts(), (std::vector<std::string>{kRemoveTitlesQuestion}));
  EXPECT_TRUE(device.files.AllFiles().empty());
  EXPECT_TRUE(m.DeviceTitles().empty());
}

TEST_F(DesktopTest, RemovingATitlePathDeletesOnlyTheTitlesListedInIt) {
  SetFolders({u"\\My Documents", u"\\Books", u"\\Other"});
  device.files.AddFile("\\Books\\a.pdb", TitleFile("A"));
  device.files.AddFile("\\Books\\a_fav.pdb", std::string("fav"));
  device.files.AddFile("\\Books\\readme.txt", std::string("kept"));
  // The folder below \Books and the text file are not in the list of titles, and \Other holds a
  // title of the same name. None of them may go.
  device.files.AddFile("\\Books\\Deeper\\c.pdb", TitleFile("C"));
  device.files.AddFile("\\Other\\a.pdb", TitleFile("A"));
  device.files.AddFile("\\My Documents\\m.pdb", TitleFile("M"));
  TitleManager& m = Manager();
  m.SelectFolder(1);
  ASSERT_TRUE(m.RemoveTitlePath());
  EXPECT_EQ(ui.Texts(), (std::vector<std::string>{"Delete the title path \\Books and all of its titles from the device?"}));
  EXPECT_EQ(ui.shown[0].flags & kMbDefaultSecond, kMbDefaultSecond);
  EXPECT_EQ(device.files.AllFiles(),
            (std::vector<std::string>{"\\Books\\Deeper\\c.pdb", "\\Books\\readme.txt", "\\My Documents\\m.pdb",
                                      "\\Other\\a.pdb"}));
  ASSERT_EQ(m.Folders().size(), 2u);
  EXPECT_EQ(m.Folders()[1].folder, "\\Other");
  // The selection falls back to the first folder, and the title list is read again for it.
  EXPECT_EQ(m.SelectedFolder(), 0);
  EXPECT_EQ(Names(m.DeviceTitles()), (std::vector<std::string>{"M"}));
}

TEST_F(DesktopTest, ATitlePathStillListedOtherwiseKeepsItsTitles) {
  // Two entries for one folder, differing only in case and the closing backslash. Removing one
  // leaves the other, so the folder's titles are still in use and must stay.
  SetFolders({u"\\Books", u"\\books\\"});
  device.files.AddFile("\\Books\\a.pdb", TitleFile("A"));
  TitleManager& m = Manager();
  ASSERT_TRUE(m.RemoveTitlePath());
  EXPECT_TRUE(device.files.Exists("\\Books\\a.pdb"));
  EXPECT_EQ(m.Folders().size(), 1u);
}

// Another Shelvane (or the reader) changes the title path list while this
// window shows an older one: Remove Title Path removes the folder the
// window showed and asked about, or nothing when it is no longer listed.
TEST_F(DesktopTest, RemovingATitlePathAnotherProgramChangedRemovesTheFolderShown) {
  // What the other program removes, the list expected at the end, and whether this window's own
  // removal goes through.
  struct Case {
    const char* what;
    size_t removedMeanwhile;  // the entry the other program removes, by this window's index
    std::vector<std::u16string> after;
    bool removed;  // this window removed \Books
  };
  const std::vector<Case> cases = {
      {"an earlier folder went", 0, {u"\\Card"}, true},
      {"a later folder went", 2, {u"\\My Documents"}, true},
      {"the folder shown went", 1, {u"\\My Documents", u"\\Card"}, false},
  };
  const std::vector<std::pair<std::u16string, std::string>> titles = {
      {u"\\My Documents", "\\My Documents\\m.pdb"}, {u"\\Books", "\\Books\\a.pdb"}, {u"\\Card", "\\Card\\c.pdb"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case deletes some of these titles, so all three are put back first.
    for (const auto& t : titles) device.files.AddFile(t.second, TitleFile("T"));
    SetFolders({u"\\My Documents", u"\\Books", u"\\Card"});
    ui.shown.clear();
    TitleManager& m = Manager();
    m.SelectFolder(1);
    {
      // The second manager works on the same device but has its own user interface, so its
      // question does not end up among the texts checked below.
      ScriptedUi otherUi;
      TitleManager other(device, hostFs, otherUi, progress, desk.path());
      other.FillFolders();
      other.SelectFolder(static_cast<int>(c.removedMeanwhile));
      ASSERT_TRUE(other.RemoveTitlePath());
    }
    // This window still has \Books at index 1. In the first case the stored list is by now
    // {\Books, \Card}, where index 1 is \Card, so going by position would delete the wrong
    // folder's titles.
    EXPECT_EQ(m.RemoveTitlePath(), c.removed);
    EXPECT_EQ(ReadTitleFolders(device.registry), c.after);
    // The folders still listed keep their titles.
    for (const auto& t : titles) {
      // A title exists exactly when its folder is still listed, whichever of the two managers
      // removed it.
      const bool listed = std::find(c.after.begin(), c.after.end(), t.first) != c.after.end();
      EXPECT_EQ(device.files.Exists(t.second), listed) << t.second;
    }
    // The window takes over the changed list even when it removed nothing itself.
    ASSERT_EQ(m.Folders().size(), c.after.size());
    EXPECT_EQ(m.SelectedFolder(), 0);
    EXPECT_EQ(ui.Texts().back(), c.removed ? FormatText(kRemovePathQuestion, "\\Books")
                                           : "\\Books is no longer a title path on your device.");
  }
}

TEST_F(DesktopTest, TheOnlyTitlePathCannotBeRemovedAndAnsweringNoKeepsOne) {
  SetFolders({u"\\My Documents"});
  device.files.AddFile("\\My Documents\\a.pdb", TitleFile("A"));
  TitleManager& m = Manager();
  EXPECT_FALSE(m.RemoveTitlePath());
  // The refusal comes instead of the question, so the user is never asked to confirm something
  // that cannot be done.
  EXPECT_EQ(ui.Texts(), (std::vector<std::string>{kOnlyTitlePath}));
  ASSERT_TRUE(m.AddTitlePath("\\Books"));
  // A new path is added at the end and selected at once, so the test goes back to index 0 before
  // trying to remove.
  EXPECT_EQ(m.SelectedFolder(), 1);
  ui.answers = {platform::kIdNo};
  m.SelectFolder(0);
  EXPECT_FALSE(m.RemoveTitlePath());
  EXPECT_EQ(m.Folders().size(), 2u);
  EXPECT_TRUE(device.files.Exists("\\My Documents\\a.pdb"));
  // Already listed as \Books: the comparison ignores case here as well.
  EXPECT_FALSE(m.AddTitlePath("\\books"));
  EXPECT_EQ(ui.Texts().back(), kPathAlreadyAdded);
}

TEST_F(DesktopTest, TitlePathsAddedAndRemovedAreWhatTheReaderScans) {
  TitleManager& m = Manager();
  ASSERT_TRUE(m.AddTitlePath("\\My Documents"));
  ASSERT_TRUE(m.AddTitlePath("\\Books"));
  ASSERT_TRUE(m.AddTitlePath("\\Card"));
  // False means that nothing had to be added: the reader's own check finds \My Documents in the
  // list written here.
  EXPECT_FALSE(EnsureMyDocumentsFolder(device.registry));
  m.SelectFolder(1);
  ASSERT_TRUE(m.RemoveTitlePath());
  // Read from the registry and not from the manager, to show that the change was stored and the
  // order kept.
  EXPECT_EQ(ReadTitleFolders(device.registry), (std::vector<std::u16string>{u"\\My Documents", u"\\Card"}));
}

TEST_F(DesktopTest, ADeviceWithoutTitlePathsListsNothingAndCopiesNothing) {
  device.files.AddFile("\\My Documents\\a.pdb", TitleFile("A"));
  DesktopFile("b.pdb", TitleFile("B"));
  TitleManager& m = Manager();
  // -1 stands for no folder. The device list is then empty, and nothing is held back from the
  // desktop list.
  EXPECT_EQ(m.SelectedFolder(), -1);
  EXPECT_TRUE(m.DeviceTitles().empty());
  EXPECT_EQ(Names(m.DesktopTitles()), (std::vector<std::string>{"B"}));
  EXPECT_FALSE(m.CopyToDevice({0}));
  EXPECT_TRUE(ui.shown.empty());
  // With no folder to put before it, the file name would end up in the device's root, so that is
  // where the test looks.
  EXPECT_FALSE(device.files.Exists("\\b.pdb"));
  EXPECT_FALSE(m.RemoveTitlePath());
  EXPECT_EQ(ui.Texts(), (std::vector<std::string>{kNoTitlePath}));
}

// Host folders compare exactly: /x/DESK is another folder than /x/desk,
// and a Backup goes into the one shown.
TEST_F(DesktopTest, TheDesktopFolderChangesWhenItsTextDiffersEvenOnlyInCase) {
  platform::testing::TempDir parent;
  // The two folders are distinct only on a host file system that tells letter cases apart.
  const std::string lower = parent / "desk";
  const std::string upper = parent / "DESK";
  std::filesystem::create_directories(lower);
  std::filesystem::create_directories(upper);
  parent.Write("desk/x.pdb", AsString(TitleFile("X")));
  parent.Write("DESK/y.pdb", AsString(TitleFile("Y")));
  manager = std::make_unique<TitleManager>(device, hostFs, ui, progress, lower);
  manager->FillFolders();
  manager->LoadTitleLists();
  EXPECT_EQ(Names(manager->DesktopTitles()), (std::vector<std::string>{"X"}));
  // The same text is no change and returns false. Unlike device paths, desktop folders are not
  // compared without regard to case.
  EXPECT_FALSE(manager->ChangeDesktopFolder(lower));
  EXPECT_TRUE(manager->ChangeDesktopFolder(upper));
  EXPECT_EQ(Names(manager->DesktopTitles()), (std::vector<std::string>{"Y"}));
  // The backup goes into the folder chosen last, not the one the manager was built with.
  manager->Backup();
  EXPECT_TRUE(std::filesystem::exists(upper + "/" + kAnnotationsBackupFile));
  EXPECT_FALSE(std::filesystem::exists(lower + "/" + kAnnotationsBackupFile));
}

}  // namespace
}  // namespace quorvel::testing
