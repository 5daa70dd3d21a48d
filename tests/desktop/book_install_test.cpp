// Books of other kinds (EPUB, HTML, text) on the desktop: listed by the
// names of the titles they become, imported and installed as a title file
// is, under safe file names unique on the device; a book that cannot be
// imported leaves the device as it was.
#include <gtest/gtest.h>

#include "desktop/book_install.h"
#include "desktop/desktop_texts.h"
#include "import/title_import.h"
#include "tests/desktop/book_fixture.h"
#include "tests/desktop/desktop_fixture.h"

namespace quorvel::testing {
namespace {

TEST_F(DesktopTest, BooksAreListedByTheirTitlesAndInstalledAsTheImportMakesThem) {
  SetFolders({u"\\My Documents"});
  DesktopFile("moby.epub", SmallEpub("Moby Dick: or, The Whale", "Call me Ishmael.", true));
  DesktopFile("page.HTML", std::string("<html><head><title>Page Title</title></head><body><p>Hi</p></body></html>"));
  DesktopFile("plain notes.txt", std::string("A paragraph.\n\nAnother one.\n"));
  DesktopFile("zoo.pdb", TitleFile("Zoo"));
  DesktopFile("picture.png", std::string("not a book"));
  TitleManager& m = Manager();
  EXPECT_EQ(Names(m.DesktopTitles()),
            (std::vector<std::string>{"Moby Dick: or, The Whale", "Page Title", "plain notes", "Zoo"}));
  EXPECT_TRUE(m.DesktopTitles()[0].book);
  EXPECT_FALSE(m.DesktopTitles()[3].book);
  EXPECT_EQ(m.NotTitles(), 0u);

  ASSERT_TRUE(m.CopyToDevice({0, 2}));
  // The same bytes the importer makes, under names made from the titles.
  const importer::ImportedTitleFiles moby = importer::ImportBookFiles(desk / "moby.epub", {});
  ASSERT_FALSE(moby.pictures.empty());
  EXPECT_EQ(device.files.FileBytes("\\My Documents\\Moby Dick or, The Whale.pdb"), moby.title);
  EXPECT_EQ(device.files.FileBytes("\\My Documents\\Moby Dick or, The WhaleI.pdb"), moby.pictures);
  EXPECT_EQ(device.files.FileBytes("\\My Documents\\plain notes.pdb"),
            importer::ImportBookFiles(desk / "plain notes.txt", {}).title);
  EXPECT_EQ(device.files.AllFiles().size(), 3u);
  EXPECT_EQ(Names(m.DeviceTitles()), (std::vector<std::string>{"Moby Dick: or, The Whale", "plain notes"}));
  EXPECT_EQ(Names(m.DesktopTitles()), (std::vector<std::string>{"Page Title", "Zoo"}));
  EXPECT_EQ(ui.Texts(), (std::vector<std::string>{kAddTitlesQuestion}));
}

// The device file name: the title name made safe for the device and for
// the companion file rules, then unique in the folder.
TEST_F(DesktopTest, ABookGetsASafeFileNameThatNoOtherFileOfTheFolderTakes) {
  struct Case {
    const char* what;
    std::string title;
    std::vector<std::pair<std::string, std::string>> present;  // file name, title name ("" no title)
    std::vector<std::string> planned;
    std::string expected;
  };
  const std::string longName = std::string(47, 'a') + "\xC3\xA9\xC3\xA9";  // an "é" across byte 48
  const std::vector<Case> cases = {
      {"plain", "Moby Dick", {}, {}, "Moby Dick.pdb"},
      {"refused characters and dots", " Dr. Jekyll: A/B?\t<x>*|\"\\ ", {}, {}, "Dr Jekyll A B x.pdb"},
      {"nothing left", "...", {}, {}, "Book.pdb"},
      {"a final I would be a picture file", "Henry VIII", {}, {}, "Henry VIII_.pdb"},
      {"a final _fav would be a favourites file", "Notes_FAV", {}, {}, "Notes FAV.pdb"},
      {"cut at a character", longName, {}, {}, std::string(47, 'a') + ".pdb"},
      {"the name holds another title", "Atlas", {{"atlas.PDB", "Other"}}, {}, "Atlas 2.pdb"},
      {"the name and the next are taken", "Atlas", {{"Atlas.pdb", ""}, {"Atlas 2.pdb", "Two"}}, {}, "Atlas 3.pdb"},
      {"its picture file is there", "Tour", {{"TourI.pdb", ""}}, {}, "Tour 2.pdb"},
      {"its favourites file is there", "Tour", {{"tour_fav.pdb", ""}}, {}, "Tour 2.pdb"},
      {"it is another title's picture file", "Guidei", {{"Guide.pdb", "Guide"}}, {}, "Guidei 2.pdb"},
      {"the same title again", "Guided Tour", {{"tour.pdb", "GUIDED TOUR"}}, {}, "tour.pdb"},
      {"taken by the same copy", "Atlas", {}, {"Atlas.pdb"}, "Atlas 2.pdb"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const std::string& f : device.files.AllFiles()) device.files.Delete(f);
    for (const auto& [file, title] : c.present) {
      if (title.empty()) {
        device.files.AddFile("\\My Documents\\" + file, std::string("no title"));
      } else {
        device.files.AddFile("\\My Documents\\" + file, TitleFile(title));
      }
    }
    EXPECT_EQ(BookDeviceFileName(device.files, "\\My Documents", c.title, c.planned), c.expected);
  }
}

// A book that cannot be imported is named with the reason, and nothing of
// it reaches the device; the books before it in the copy are installed.
TEST_F(DesktopTest, ABookThatCannotBeImportedIsReportedAndLeavesNothing) {
  struct Case {
    const char* file;
    std::string bytes;
    std::string reason;
  };
  const std::vector<Case> cases = {
      {"locked.epub", EncryptedEpub("Locked"), "the book is encrypted (DRM)"},
      {"broken.epub", std::string("PK\x03\x04", 4) + " not really an archive", ""},
      {"empty.txt", std::string("\n\n  \n"), "the text file holds no text"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    platform::testing::TempDir books;
    books.Write("a first.txt", "Installed before the failure.");
    books.Write(c.file, c.bytes);
    for (const std::string& f : device.files.AllFiles()) device.files.Delete(f);
    SetFolders({u"\\My Documents"});
    ui.shown.clear();
    manager = std::make_unique<TitleManager>(device, hostFs, ui, progress, books.path());
    manager->FillFolders();
    manager->LoadTitleLists();
    ASSERT_EQ(manager->DesktopTitles().size(), 2u);
    EXPECT_FALSE(manager->CopyToDevice({0, 1}));
    ASSERT_EQ(ui.Texts().size(), 2u);
    const std::string shown = ui.Texts()[1];
    EXPECT_EQ(shown.rfind(FormatText(kCannotImportFormat, c.file), 0), 0u) << shown;
    EXPECT_NE(shown.find(c.reason), std::string::npos) << shown;
    EXPECT_GT(shown.size(), FormatText(kCannotImportFormat, c.file).size()) << shown;
    EXPECT_EQ(shown.find(books.path()), std::string::npos) << shown;  // named by its file name alone
    EXPECT_EQ(device.files.AllFiles(), (std::vector<std::string>{"\\My Documents\\a first.pdb"}));
  }
}

// Cancel while a book is imported: the title is not put on the device.
TEST_F(DesktopTest, ACancelDuringTheImportLeavesNothing) {
  class CancelOnImport : public NoProgress {
   public:
    void SetStatus(const std::string& text) override { importing = importing || text.rfind("Importing", 0) == 0; }
    bool Cancelled() override { return importing; }
    bool importing = false;
  };
  DesktopFile("moby.epub", SmallEpub("Moby Dick", "Call me Ishmael.", true));
  CancelOnImport cancel;
  EXPECT_THROW(InstallBook(desk / "moby.epub", "Moby Dick.pdb", device.files, "\\My Documents", {}, cancel),
               CopyCancelled);
  EXPECT_TRUE(cancel.importing);
  EXPECT_TRUE(device.files.AllFiles().empty());
}

}  // namespace
}  // namespace quorvel::testing
