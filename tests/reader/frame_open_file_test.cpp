// Titles opened from elsewhere on the computer: read in place through the
// host's file system, kept in the catalogue across scans, reached by links
// and jump back, their favourites beside them; paths that are no title
// leave the frame as it was; the start's choice between a host path and a
// bare name.
#include <gtest/gtest.h>

#include <filesystem>

#include "library/library_texts.h"
#include "library/outside_title_file.h"
#include "notes/favorites.h"
#include "testing/failing_file_system.h"
#include "platform/host_file_system.h"
#include "tests/platform/temp_dir.h"
#include "tests/import/epub_fixture.h"
#include "tests/reader/frame_test_fixture.h"

namespace quorvel {
using namespace quorvel::reader;
namespace {

using maker::ContentBuilder;
using maker::ContentsNode;
using testing::FrameTest;

class FrameOpenFileTest : public FrameTest {
 protected:
  FrameOpenFileTest() {
    library.SetHostFs(&host);
    ::setenv("XDG_CACHE_HOME", (dir / "cache").c_str(), 1);
    maker::TitleDescription atlas = Chapters("Atlas", 3);
    atlas.chapters[0] = ContentBuilder(4)
                            .Paragraph()
                            .Text("Atlas chapter 0 ")
                            .Link({.text = "comets", .title = "Comets", .chapter = "2"})
                            .Finish();
    AddTitle(atlas, "Atlas.pdb");
    maker::TitleDescription comets = Chapters("Comets", 2);
    comets.chapters[1] = ContentBuilder(4)
                             .Paragraph()
                             .Text("Comets chapter 1 ")
                             .Link({.text = "atlas", .title = "Atlas", .chapter = "3"})
                             .Finish();
    std::filesystem::create_directory(Books());
    const maker::Bytes bytes = maker::WriteTitle(comets).file;
    dir.Write("books/Comets.pdb", std::string(bytes.begin(), bytes.end()));
  }

  std::string Books() const { return dir / "books"; }
  std::string Comets() const { return dir / "books/Comets.pdb"; }

  void Tap(std::string_view word) {
    const platform::Point p = testing::TapPointOf(frame.View(), window.dc, word);
    frame.View().OnTap(p.x, p.y);
  }
  CTitle* IndexedTitle() { return library.Catalogue().At(static_cast<size_t>(frame.TitleIndex())).get(); }

  platform::testing::TempDir dir;
  platform::HostFileSystem host;
};

TEST_F(FrameOpenFileTest, AFileIsReadWhereItIsAndShownLikeAListedTitle) {
  const std::vector<std::string> deviceFiles = fs.AllFiles();
  ASSERT_TRUE(frame.OpenTitleFile(Comets()));

  EXPECT_EQ(frame.Title()->GetName(), u"Comets");
  EXPECT_EQ(IndexedTitle(), frame.Title());
  EXPECT_EQ(ShownText(), "Comets chapter 0");
  EXPECT_EQ(shell.captions, (std::vector<std::u16string>{u"Comets"}));
  EXPECT_EQ(dialogs.log, (std::vector<std::string>{std::string("cover ") + Comets(), "navigator"}));
  EXPECT_EQ(fs.AllFiles(), deviceFiles);  // nothing copied into the device

  // Its favourites file is the one beside it.
  ASSERT_TRUE(AddFavorite(*frame.Title(), u"C1", 2).Changed());
  EXPECT_TRUE(std::filesystem::is_regular_file(dir / "books/Comets_fav.pdb"));
  EXPECT_EQ(fs.AllFiles(), deviceFiles);
  EXPECT_TRUE(ui.shown.empty());
}

// An EPUB is imported into the cache of imported titles once: the title
// there is read in place, a second open finds it, a changed book replaces it.
TEST_F(FrameOpenFileTest, AnEpubIsImportedIntoTheCacheOnceAndReadThere) {
  namespace stdfs = std::filesystem;
  using importer::testing::Container;
  using importer::testing::Package;
  using importer::testing::Xhtml;
  auto epub = [&](const std::string& words) {
    dir.Write("books/Moons.epub",
              importer::testing::ZipBytes(
                  {{"mimetype", "application/epub+zip"},
                   {"META-INF/container.xml", Container()},
                   {"OEBPS/content.opf", Package({{"one", "one.xhtml", "application/xhtml+xml"},
                                                  {"two", "two.xhtml", "application/xhtml+xml"}},
                                                 {"one", "two"}, "Moons")},
                   {"OEBPS/one.xhtml", Xhtml("<p>" + words + "</p>")},
                   {"OEBPS/two.xhtml", Xhtml("<p>Second moon.</p>")}}));
  };
  auto cached = [&] {
    std::vector<stdfs::path> files;
    for (const auto& e : stdfs::directory_iterator(dir / "cache/quorvel/imported")) files.push_back(e.path());
    return files;
  };
  epub("First moon.");
  const std::vector<std::string> deviceFiles = fs.AllFiles();
  ASSERT_TRUE(frame.OpenTitleFile(dir / "books/Moons.epub"));
  EXPECT_EQ(frame.Title()->GetName(), u"Moons");
  EXPECT_EQ(frame.ChapterCount(), 2);
  EXPECT_NE(ShownText().find("First moon."), std::string::npos);
  EXPECT_EQ(IndexedTitle(), frame.Title());
  EXPECT_EQ(fs.AllFiles(), deviceFiles);  // nothing copied into the device
  const std::vector<stdfs::path> first = cached();
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(frame.Title()->GetPath(), first[0].string());
  const auto made = stdfs::last_write_time(first[0]);

  // Opened again: the same title, not imported again.
  ASSERT_TRUE(frame.OpenTitleFile(dir / "books/Moons.epub"));
  EXPECT_EQ(cached(), first);
  EXPECT_EQ(stdfs::last_write_time(first[0]), made);

  // The book changed: imported again, the old title gone.
  epub("Changed moon.");
  stdfs::last_write_time(dir / "books/Moons.epub", made + std::chrono::seconds(5));
  ASSERT_TRUE(frame.OpenTitleFile(dir / "books/Moons.epub"));
  EXPECT_NE(ShownText().find("Changed moon."), std::string::npos);
  ASSERT_EQ(cached().size(), 1u);
  EXPECT_NE(cached()[0], first[0]);
  EXPECT_TRUE(ui.shown.empty());
}

TEST_F(FrameOpenFileTest, TheTitleStaysInTheCatalogueAcrossScansAndOpeningItAgainAddsNoEntry) {
  ASSERT_TRUE(frame.OpenTitleFile(Comets()));
  ASSERT_TRUE(RunFrameCommand(frame, kCmdNextChapter));
  // A scan that finds one more title moves the outside title's index.
  AddTitle(Chapters("Birds", 1), "Birds.pdb");
  ASSERT_TRUE(RunFrameCommand(frame, kCmdOpen));  // cancelled: back to the title
  EXPECT_EQ(library.Catalogue().Count(), 3u);
  EXPECT_EQ(frame.TitleIndex(), 2);
  EXPECT_EQ(IndexedTitle(), frame.Title());
  EXPECT_EQ(frame.Title()->GetName(), u"Comets");
  EXPECT_EQ(ShownText().substr(0, 16), "Comets chapter 1");

  ASSERT_TRUE(frame.OpenTitleFile(Comets()));
  EXPECT_EQ(library.Catalogue().Count(), 3u);
  EXPECT_EQ(IndexedTitle(), frame.Title());

  // Choosing a listed title leaves it in the catalogue for links and lookups.
  OpenByName(u"Birds");
  EXPECT_NE(frame.FindCatalogueTitle(u"comets"), TitleCatalogue::kNoTitle);
}

TEST_F(FrameOpenFileTest, LinksLeadBothWaysAndJumpBackReopensTheOutsideTitle) {
  ASSERT_TRUE(frame.OpenTitleFile(Comets()));
  ASSERT_TRUE(RunFrameCommand(frame, kCmdNextChapter));
  Tap("atlas");
  EXPECT_EQ(frame.Title()->GetName(), u"Atlas");
  EXPECT_EQ(frame.Chapter(), 2);

  ASSERT_TRUE(RunFrameCommand(frame, kCmdGotoLastPosition));
  EXPECT_EQ(frame.Title()->GetName(), u"Comets");
  EXPECT_EQ(&frame.Title()->FileSystem(), &host);
  EXPECT_EQ(IndexedTitle(), frame.Title());

  // A listed title's link to it, after the scan of the Open Title dialog.
  OpenByName(u"Atlas");
  Tap("comets");
  EXPECT_EQ(frame.Title()->GetName(), u"Comets");
  EXPECT_EQ(frame.Chapter(), 1);
  EXPECT_TRUE(ui.shown.empty());
}

TEST_F(FrameOpenFileTest, APathThatIsNoTitleIsReportedOnceAndTheTitleShownStays) {
  std::filesystem::create_directory(dir / "books/Old.pdb");
  dir.Write("books/notes.dat", std::string(200, 'x'));
  dir.Write("books/broken.epub", "PK\x03\x04 no archive after all");
  dir.Write("books/empty.pdb", std::string());
  std::filesystem::create_symlink(dir / "books/Gone.pdb", dir / "books/Dangling.pdb");
  struct Case {
    std::string path;
    std::string message;  // "" for the title's own report
  };
  const Case cases[] = {
      {dir / "books/Gone.pdb", dir / "books/Gone.pdb was not found."},
      {dir / "books/Dangling.pdb", dir / "books/Dangling.pdb was not found."},
      {dir / "books/Old.pdb", dir / "books/Old.pdb" + kFolderNotTitleText},
      {dir / "books/Old.pdb/", dir / "books/Old.pdb/" + kFolderNotTitleText},
      {Books() + "/", Books() + "/" + kFolderNotTitleText},
      {dir / "books/notes.dat", ""},
      {dir / "books/broken.epub", "Cannot import " + dir / "books/broken.epub"},
      {dir / "books/empty.pdb", ""},
  };
  OpenByName(u"Atlas");
  ASSERT_TRUE(RunFrameCommand(frame, kCmdNextChapter));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    ui.shown.clear();
    dialogs.log.clear();
    EXPECT_FALSE(frame.OpenTitleFile(c.path));
    ASSERT_EQ(ui.shown.size(), 1u);
    if (!c.message.empty()) {
      EXPECT_EQ(ui.shown[0].text.substr(0, c.message.size()), c.message);
      // The file is named once, not again in the cause that follows.
      EXPECT_EQ(ui.shown[0].text.find(c.path, c.message.size()), std::string::npos) << ui.shown[0].text;
    }
    EXPECT_TRUE(dialogs.log.empty());
    EXPECT_EQ(frame.Title()->GetName(), u"Atlas");
    EXPECT_EQ(IndexedTitle(), frame.Title());
    EXPECT_EQ(ShownText(), "Atlas chapter 1");
    EXPECT_EQ(library.Catalogue().Count(), 1u);
  }
}

TEST_F(FrameOpenFileTest, EachFailingFileCallIsReportedAndChangesNothing) {
  platform::FailingFileSystem failing(host);
  library.SetHostFs(&failing);
  OpenByName(u"Atlas");
  bool opened = false;
  platform::RunWithEachFault(
      failing,
      [&] {
        while (library.Catalogue().Count() > 0) library.Catalogue().Remove(0);
        OpenByName(u"Atlas");
        ui.shown.clear();
        opened = frame.OpenTitleFile(Comets());
      },
      [&](uint64_t n, bool failed) {
        if (!failed) return;
        SCOPED_TRACE(n);
        EXPECT_EQ(IndexedTitle(), frame.Title());
        if (opened) {
          // A read after the title was opened (a chapter, an optional part)
          // failed: said at most once, the title is read as far as it can be.
          EXPECT_LE(ui.shown.size(), 1u);
          EXPECT_EQ(frame.Title()->GetName(), u"Comets");
          return;
        }
        EXPECT_EQ(ui.shown.size(), 1u);
        EXPECT_EQ(frame.Title()->GetName(), u"Atlas");
        EXPECT_EQ(library.Catalogue().Count(), 1u);
      });
  EXPECT_TRUE(opened);
  EXPECT_EQ(frame.Title()->GetName(), u"Comets");
}

TEST_F(FrameOpenFileTest, OpenFileRunsTheChooserAndIsOffWithoutTheHostsFiles) {
  dialogs.fileChoices = {std::nullopt, std::string(Comets())};
  OpenByName(u"Atlas");
  ASSERT_TRUE(RunFrameCommand(frame, kCmdOpenFile));  // cancelled
  EXPECT_EQ(frame.Title()->GetName(), u"Atlas");
  ASSERT_TRUE(RunFrameCommand(frame, kCmdOpenFile));
  EXPECT_EQ(frame.Title()->GetName(), u"Comets");

  library.SetHostFs(nullptr);
  EXPECT_FALSE(Enabled(kCmdOpenFile));
}

TEST_F(FrameOpenFileTest, TheOutsideTitleIsNeverDeletedFromItsPlace) {
  // The user's own file: Title Properties' Delete neither asks nor removes it.
  ASSERT_TRUE(frame.OpenTitleFile(Comets()));
  dialogs.deleteInProperties = true;
  ui.answers = {platform::kIdYes};
  ASSERT_TRUE(RunFrameCommand(frame, kCmdProperties));
  EXPECT_TRUE(std::filesystem::exists(Comets()));
  EXPECT_TRUE(ui.Texts().empty());
  EXPECT_EQ(frame.Title()->GetName(), u"Comets");
}

TEST_F(FrameOpenFileTest, TheStartOpensAHostPathOrChoosesABareNameInTheTitleFolders) {
  struct Case {
    std::string hostPath, fileName;
    std::u16string listChoice;  // what the user picks if the list comes up
    std::u16string opened;
    std::vector<std::string> log;
  };
  const Case cases[] = {
      {Comets(), "", u"", u"Comets", {std::string("cover ") + Comets(), "navigator"}},
      {"", "Atlas.pdb", u"", u"Atlas", {"cover \\My Documents\\Atlas.pdb", "navigator"}},
      // A path that does not open brings the list, with nothing chosen
      // unasked even when a title folder holds a file of that name.
      {dir / "Atlas.pdb", "", u"Atlas", u"Atlas",
       {"open title", "cover \\My Documents\\Atlas.pdb", "navigator"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hostPath + c.fileName);
    frame.ForgetTitle();
    dialogs.log.clear();
    dialogs.titleChoices = {c.listChoice};
    ASSERT_TRUE(frame.OpenStartTitle(c.hostPath, c.fileName));
    EXPECT_EQ(frame.Title()->GetName(), c.opened);
    EXPECT_EQ(dialogs.log, c.log);
  }
}

}  // namespace
}  // namespace quorvel
