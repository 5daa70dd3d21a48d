// The Shelvane command line on a device folder, in-process.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "apps/shelvane/shelvane_arguments.h"
#include "apps/shelvane/shelvane_cli.h"
#include "desktop/backup_format.h"
#include "desktop/desktop_texts.h"
#include "tests/desktop/book_fixture.h"
#include "tests/desktop/desktop_fixture.h"

namespace quorvel::shelvane {
namespace {

using testing::AsString;
using testing::HostBytes;
using testing::EncryptedEpub;
using testing::SmallEpub;
using testing::TitleFile;
namespace fs = std::filesystem;

// What one command left behind: its exit code and the text of each stream. The tests expect 0 for
// success, 1 for a command that was refused or failed, and 2 for an unknown command or option.
struct Result {
  int code;
  std::string out, err;
};

// Each test gets a temporary folder of its own, with device/ as the device and books/ as the
// desktop side. The fixture hands nothing from one Run to the next except that folder, so whatever
// a later command must know has to be on disk.
class ShelvaneCliTest : public ::testing::Test {
 protected:
  // My Documents exists on disk but is not yet a title path. Tests that install or list without
  // --folder add it first.
  ShelvaneCliTest() {
    fs::create_directories(dir / "device/files/My Documents");
    fs::create_directories(dir / "books");
  }
  // Fresh streams for each call, so an assertion on out or err sees the text of that command
  // alone.
  Result Run(const Args& args) {
    std::ostringstream out, err;
    const int code = RunShelvaneCommand(args, dir / "device", out, err, false);
    return {code, out.str(), err.str()};
  }
  // Takes a host path below device/files, with forward slashes: the device's \My Documents\a.pdb
  // is "My Documents/a.pdb" here.
  std::string DeviceFile(const std::string& rel) { return dir / ("device/files/" + rel); }
  void Book(const std::string& name, const std::vector<uint8_t>& bytes) { dir.Write("books/" + name, AsString(bytes)); }

  // A member, so it is built before the constructor body that creates folders in it.
  platform::testing::TempDir dir;
};

TEST_F(ShelvaneCliTest, FoldersAreAddedListedAndRemovedWithTheirTitles) {
  fs::create_directories(dir / "device/files/Storage Card/Books");
  // Existing on disk is not enough to be listed: only added folders are title paths.
  EXPECT_EQ(Run({"folders", "--json"}).out, "[]\n");
  EXPECT_EQ(Run({"folder", "add", "\\My Documents"}).code, 0);
  EXPECT_EQ(Run({"folder", "add", "\\Storage Card\\Books\\"}).code, 0);
  // The closing backslash given to the second add is not stored. JSON doubles each backslash and
  // the C++ literal doubles it again, so four in the source stand for one in the path.
  EXPECT_EQ(Run({"folders", "--json"}).out, "[\"\\\\My Documents\", \"\\\\Storage Card\\\\Books\"]\n");

  // Device paths compare without regard to case, so this is the folder already listed.
  const Result again = Run({"folder", "add", "\\my documents"});
  EXPECT_EQ(again.code, 1);
  EXPECT_NE(again.err.find(kPathAlreadyAdded), std::string::npos) << again.err;
  // A path that climbs out, a folder that does not exist and a host path are each refused.
  // Counting one newline holds the error to a single line.
  for (const std::string& bad : {"\\..\\outside", "\\Missing", "/etc"}) {
    const Result r = Run({"folder", "add", bad});
    EXPECT_EQ(r.code, 1) << bad;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  }

  // One title and its companion inside the folder to be removed, and one title in its parent,
  // which must survive because only the named folder's titles go.
  dir.Write("device/files/Storage Card/Books/a.pdb", AsString(TitleFile("A")));
  dir.Write("device/files/Storage Card/Books/a_fav.pdb", "fav");
  dir.Write("device/files/Storage Card/kept.pdb", AsString(TitleFile("Kept")));
  EXPECT_EQ(Run({"folder", "remove", "\\storage card\\books"}).code, 0);
  EXPECT_FALSE(fs::exists(DeviceFile("Storage Card/Books/a.pdb")));
  EXPECT_FALSE(fs::exists(DeviceFile("Storage Card/Books/a_fav.pdb")));
  EXPECT_TRUE(fs::exists(DeviceFile("Storage Card/kept.pdb")));
  EXPECT_EQ(Run({"folders"}).out, "\\My Documents\n");

  // The last title path stays. The command line has its own wording for this, which must not send
  // the user to a menu.
  const Result only = Run({"folder", "remove", "\\My Documents"});
  EXPECT_EQ(only.code, 1);
  EXPECT_NE(only.err.find(kOnlyTitlePathCommand), std::string::npos) << only.err;
  EXPECT_EQ(only.err.find("menu"), std::string::npos) << only.err;
  EXPECT_TRUE(fs::exists(DeviceFile("My Documents")));
}

TEST_F(ShelvaneCliTest, NewFolderRefusesNamesThatLeaveTheParent) {
  EXPECT_EQ(Run({"folder", "new", "\\My Documents", "Books"}).code, 0);
  EXPECT_TRUE(fs::is_directory(DeviceFile("My Documents/Books")));
  // A name must be one plain folder name: no parent step, no backslash path, no host slash, and
  // not 256 characters long.
  for (const std::string& bad : {std::string(".."), std::string("a\\..\\..\\x"), std::string("x/y"), std::string(256, 'n')}) {
    const Result r = Run({"folder", "new", "\\My Documents", bad});
    EXPECT_EQ(r.code, 1) << bad;
    EXPECT_NE(r.err.find(kBadFolderName), std::string::npos) << r.err;
  }
  EXPECT_EQ(Run({"folder", "new", "\\My Documents", "Books"}).code, 1);  // exists
  EXPECT_EQ(Run({"folder", "new", "\\..", "x"}).code, 1);
  // The parent of device/files is device, so a \.. that was followed would have made the folder
  // here.
  EXPECT_FALSE(fs::exists(dir / "device/x"));
}

TEST_F(ShelvaneCliTest, InstallListAndRemoveTitles) {
  Run({"folder", "add", "\\My Documents"});
  Book("atlas.pdb", TitleFile("Atlas"));
  // The companion's bytes are those of a valid title, so it can only be kept out of the lists by
  // its file name.
  Book("atlas_fav.pdb", TitleFile("Atlas favourites"));
  Book("zoo.pdb", TitleFile("Zoo"));
  const Result desk = Run({"list-desktop", dir / "books", "--json"});
  ASSERT_EQ(desk.code, 0) << desk.err;
  // The command prints resolved paths. Without canonical the comparison would fail wherever the
  // temporary folder is reached through a link.
  const std::string books = fs::canonical(dir / "books").string();
  EXPECT_EQ(desk.out, "[{\"path\": \"" + books + "/atlas.pdb\", \"name\": \"Atlas\", \"size\": " +
                          std::to_string(TitleFile("Atlas").size()) + "}, {\"path\": \"" + books +
                          "/zoo.pdb\", \"name\": \"Zoo\", \"size\": " + std::to_string(TitleFile("Zoo").size()) + "}]\n");

  // With no --folder the title goes to \My Documents, the one title path, and its _fav companion
  // travels with it.
  ASSERT_EQ(Run({"install", dir / "books/atlas.pdb"}).code, 0);
  EXPECT_EQ(HostBytes(DeviceFile("My Documents/atlas.pdb")), TitleFile("Atlas"));
  EXPECT_EQ(HostBytes(DeviceFile("My Documents/atlas_fav.pdb")), TitleFile("Atlas favourites"));
  EXPECT_EQ(Run({"list", "--json"}).out, "[{\"path\": \"\\\\My Documents\\\\atlas.pdb\", \"name\": \"Atlas\", \"size\": " +
                                             std::to_string(TitleFile("Atlas").size()) + "}]\n");
  // The desktop list offers only what the device lacks, so Zoo is still there and Atlas has gone.
  EXPECT_NE(Run({"list-desktop", dir / "books", "--json"}).out.find("Zoo"), std::string::npos);
  EXPECT_EQ(Run({"list-desktop", dir / "books", "--json"}).out.find("Atlas"), std::string::npos);

  // Same file name, other content. The refusal has to name --replace and leave the device's bytes
  // alone until that option is given.
  Book("atlas.pdb", TitleFile("Atlas 2"));
  const Result exists = Run({"install", dir / "books/atlas.pdb"});
  EXPECT_EQ(exists.code, 1);
  EXPECT_NE(exists.err.find("--replace"), std::string::npos);
  EXPECT_EQ(HostBytes(DeviceFile("My Documents/atlas.pdb")), TitleFile("Atlas"));
  ASSERT_EQ(Run({"install", dir / "books/atlas.pdb", "--replace"}).code, 0);
  EXPECT_EQ(HostBytes(DeviceFile("My Documents/atlas.pdb")), TitleFile("Atlas 2"));

  // Other is never added as a title path: --folder accepts a folder that merely exists, and finds
  // it in another letter case.
  fs::create_directories(dir / "device/files/Other");
  ASSERT_EQ(Run({"install", dir / "books/zoo.pdb", "--folder", "\\Other"}).code, 0);
  EXPECT_NE(Run({"list", "--folder", "\\other", "--json"}).out.find("Zoo"), std::string::npos);
  // A companion cannot be installed by itself, even though its bytes read as a title.
  EXPECT_EQ(Run({"install", dir / "books/atlas_fav.pdb"}).code, 1);
  EXPECT_EQ(Run({"install", dir / "books/zoo.pdb", "--folder", "\\..\\x"}).code, 1);

  EXPECT_EQ(Run({"remove", "\\My Documents\\ATLAS.PDB"}).code, 0);
  EXPECT_FALSE(fs::exists(DeviceFile("My Documents/atlas.pdb")));
  EXPECT_FALSE(fs::exists(DeviceFile("My Documents/atlas_fav.pdb")));
  EXPECT_EQ(Run({"remove", "\\My Documents\\atlas.pdb"}).code, 1);
  EXPECT_EQ(Run({"remove", "\\..\\device\\system.db"}).code, 1);
  // No step of this test writes system.db; the commands above made it beside files/, and it must
  // outlive the refused removal.
  EXPECT_TRUE(fs::exists(dir / "device/system.db"));
}

// install copies only titles, never adds a second title of a name the
// device already has, and --replace takes the replaced title's companions.
TEST_F(ShelvaneCliTest, InstallRefusesNonTitlesAndASecondTitleOfTheSameName) {
  Run({"folder", "add", "\\My Documents"});
  dir.Write("device/files/My Documents/tour.pdb", AsString(TitleFile("Guided Tour")));
  dir.Write("device/files/My Documents/tour_fav.pdb", "old favourites");
  dir.Write("device/files/My Documents/tourI.pdb", "old pictures");
  dir.Write("books/readme.doc", "just text");
  // A fixed seed makes the same noise on each run. Unsigned arithmetic wraps: 7 * 1103515245 +
  // 12345 leaves 3429651764, shifted right by 16 that is 52332, and its low byte 0x6C is the first
  // character.
  std::string garbage(5000, '\0');
  uint32_t x = 7;
  for (char& c : garbage) c = static_cast<char>((x = x * 1103515245u + 12345u) >> 16);
  dir.Write("books/garbage.pdb", garbage);
  // --replace settles clashes with files on the device; it does not let through a file that is no
  // title, whatever its extension.
  for (const char* file : {"books/readme.doc", "books/garbage.pdb"}) {
    const Result r = Run({"install", dir / file, "--replace"});
    EXPECT_EQ(r.code, 1) << file;
    EXPECT_NE(r.err.find("is not a title"), std::string::npos) << r.err;
  }
  EXPECT_FALSE(fs::exists(DeviceFile("My Documents/readme.doc")));
  EXPECT_FALSE(fs::exists(DeviceFile("My Documents/garbage.pdb")));

  // The file name tour2.pdb is free, but the title name matches "Guided Tour" without regard to
  // case, which is enough to refuse.
  Book("tour2.pdb", TitleFile("guided tour"));
  const Result twice = Run({"install", dir / "books/tour2.pdb"});
  EXPECT_EQ(twice.code, 1);
  EXPECT_NE(twice.err.find("\\My Documents\\tour.pdb on the device already holds the title \"Guided Tour\""),
            std::string::npos) << twice.err;
  EXPECT_FALSE(fs::exists(DeviceFile("My Documents/tour2.pdb")));
  ASSERT_EQ(Run({"install", dir / "books/tour2.pdb", "--replace"}).code, 0);
  EXPECT_EQ(HostBytes(DeviceFile("My Documents/tour2.pdb")), TitleFile("guided tour"));
  // The new title was written as tour2.pdb, so these old files were not overwritten but deleted,
  // companions included.
  for (const char* gone : {"tour.pdb", "tour_fav.pdb", "tourI.pdb"}) {
    EXPECT_FALSE(fs::exists(DeviceFile(std::string("My Documents/") + gone))) << gone;
  }

  // Another title at the same file name: --replace takes its companions.
  dir.Write("device/files/My Documents/tour2_fav.pdb", "favourites of guided tour");
  Book("tour2.pdb", TitleFile("Replacement Tour"));
  EXPECT_EQ(Run({"install", dir / "books/tour2.pdb"}).code, 1);
  ASSERT_EQ(Run({"install", dir / "books/tour2.pdb", "--replace"}).code, 0);
  EXPECT_EQ(HostBytes(DeviceFile("My Documents/tour2.pdb")), TitleFile("Replacement Tour"));
  EXPECT_FALSE(fs::exists(DeviceFile("My Documents/tour2_fav.pdb")));
}

// install imports an EPUB, HTML or text book into a title named after it;
// installing it again needs --replace and keeps its file name; a book that
// cannot be imported fails with the reason and changes nothing.
TEST_F(ShelvaneCliTest, InstallImportsBooksOfOtherKinds) {
  Run({"folder", "add", "\\My Documents"});
  // The last argument gives the book a picture, which is why a "The WhaleI.pdb" is expected beside
  // the title.
  dir.Write("books/whale.epub", SmallEpub("The Whale", "Call me Ishmael.", true));
  dir.Write("books/locked.epub", EncryptedEpub("Locked"));
  const Result desk = Run({"list-desktop", dir / "books", "--json"});
  EXPECT_NE(desk.out.find("/whale.epub\", \"name\": \"The Whale\""), std::string::npos) << desk.out;

  const Result installed = Run({"install", dir / "books/whale.epub"});
  ASSERT_EQ(installed.code, 0) << installed.err;
  EXPECT_TRUE(fs::exists(DeviceFile("My Documents/The WhaleI.pdb")));
  const Result listed = Run({"list", "--json"});
  EXPECT_NE(listed.out.find("\"path\": \"\\\\My Documents\\\\The Whale.pdb\", \"name\": \"The Whale\""),
            std::string::npos)
      << listed.out;
  // The EPUB is matched by its book title, not by whale.epub, so once imported it is no longer
  // offered.
  EXPECT_EQ(Run({"list-desktop", dir / "books", "--json"}).out.find("The Whale"), std::string::npos);

  // The same book title with other text and no picture: the bytes must change on replacing, and
  // the old picture file must go.
  dir.Write("books/whale.epub", SmallEpub("The Whale", "Call me Ishmael, again."));
  const std::vector<uint8_t> before = HostBytes(DeviceFile("My Documents/The Whale.pdb"));
  const Result again = Run({"install", dir / "books/whale.epub"});
  EXPECT_EQ(again.code, 1);
  EXPECT_NE(again.err.find("The Whale.pdb is already on the device (--replace replaces it)"), std::string::npos)
      << again.err;
  EXPECT_EQ(HostBytes(DeviceFile("My Documents/The Whale.pdb")), before);
  ASSERT_EQ(Run({"install", dir / "books/whale.epub", "--replace"}).code, 0);
  EXPECT_NE(HostBytes(DeviceFile("My Documents/The Whale.pdb")), before);
  // A replacement takes over the existing file name instead of adding a numbered second one.
  EXPECT_FALSE(fs::exists(DeviceFile("My Documents/The Whale 2.pdb")));
  EXPECT_FALSE(fs::exists(DeviceFile("My Documents/The WhaleI.pdb")));  // the new book has no pictures

  const Result locked = Run({"install", dir / "books/locked.epub"});
  EXPECT_EQ(locked.code, 1);
  // rfind with position 0 can match only at the start, so this checks that the message begins with
  // the text.
  EXPECT_EQ(locked.err.rfind("Shelvane install: Cannot import locked.epub: the book is encrypted", 0), 0u)
      << locked.err;
  EXPECT_EQ(std::count(locked.err.begin(), locked.err.end(), '\n'), 1) << locked.err;
  // Counting all regular files also catches a partial or temporary file that the refused import
  // might have left.
  size_t files = 0;
  for (const auto& e : fs::directory_iterator(DeviceFile("My Documents"))) files += e.is_regular_file() ? 1 : 0;
  EXPECT_EQ(files, 1u);  // The Whale.pdb only
}

TEST_F(ShelvaneCliTest, BackupAndRestoreThroughTheBackupFiles) {
  // The Cyrillic letter shows that text beyond ASCII survives. The test restores this file, backs
  // up again and compares bytes, so nothing may be lost or reordered on the way.
  const std::vector<uint8_t> annotations = EncodeAnnotationBackup({{7, 1, u"Atlas", u"\u0416 wide"}});
  dir.Write("books/Annotations.bak", AsString(annotations));
  dir.Write("books/Bookmarks.bak", AsString(EncodeBookmarkBackup({{u"Atlas", u"C", u"D", u"N", 0, 1, 2}})));
  const Result restored = Run({"restore", dir / "books", "--replace"});
  ASSERT_EQ(restored.code, 0) << restored.err;
  EXPECT_EQ(restored.err, "");
  // Counts of one take the singular, "1 annotation" and "1 bookmark".
  EXPECT_EQ(restored.out, "Restored 1 annotation and 1 bookmark from " + (dir / "books") + ".\n");
  fs::create_directories(dir / "again");
  const Result backed = Run({"backup", dir / "again"});
  ASSERT_EQ(backed.code, 0) << backed.err;
  EXPECT_EQ(backed.out, "Backed up 1 annotation and 1 bookmark to " + (dir / "again") + ".\n");
  EXPECT_EQ(HostBytes(dir / "again/Annotations.bak"), annotations);
  EXPECT_EQ(HostBytes(dir / "again/Bookmarks.bak"), HostBytes(dir / "books/Bookmarks.bak"));

  // The length is given because a string built from the literal alone would stop at the zero byte
  // and hold one byte, not two.
  dir.Write("books/Annotations.bak", std::string("\x05\x00", 2));
  const Result damaged = Run({"restore", dir / "books"});
  EXPECT_EQ(damaged.code, 1);
  EXPECT_NE(damaged.err.find("Annotations.bak is damaged"), std::string::npos) << damaged.err;
  // A folder without backup files is a failure, not a restore of nothing.
  fs::create_directories(dir / "none");
  EXPECT_EQ(Run({"restore", dir / "none"}).code, 1);
}

TEST_F(ShelvaneCliTest, NoDeviceFolderIsNoConnection) {
  // Called directly because Run passes a device folder that exists. The command must name the
  // folder and both ways to choose another, and must not create it.
  std::ostringstream out, err;
  EXPECT_EQ(RunShelvaneCommand({"folders", "--json"}, dir / "nowhere", out, err, false), 1);
  EXPECT_NE(err.str().find("Cannot initialize a connection to the CE device: no device folder at " + (dir / "nowhere")),
            std::string::npos) << err.str();
  EXPECT_NE(err.str().find("--device"), std::string::npos);
  EXPECT_NE(err.str().find("QUORVEL_DEVICE"), std::string::npos);
  EXPECT_FALSE(fs::exists(dir / "nowhere"));
  EXPECT_EQ(Run({"frobnicate"}).code, 2);
  EXPECT_EQ(Run({"list", "--bogus"}).code, 2);
}

// Options before the command belong to the program; from the command on, everything is handed over
// unread, so --json ends up in command and not in an error.
TEST(ShelvaneArguments, DeviceBeforeTheCommandAndTheCommandWithItsArguments) {
  ShelvaneArguments a;
  std::string error;
  ASSERT_TRUE(ParseShelvaneArguments({"--device", "/d", "list", "--json"}, a, error));
  EXPECT_EQ(a.device, "/d");
  EXPECT_EQ(a.command, (std::vector<std::string>{"list", "--json"}));
  ShelvaneArguments b;
  ASSERT_TRUE(ParseShelvaneArguments({"--device=/e"}, b, error));
  EXPECT_EQ(b.device, "/e");
  EXPECT_TRUE(b.command.empty());
  ShelvaneArguments c;
  // A missing folder is a bad command line; an unknown option may be Qt's.
  for (const std::vector<std::string>& missing : {std::vector<std::string>{"--device"}, {"--device", ""}, {"--device="}}) {
    ShelvaneArguments m;
    EXPECT_FALSE(ParseShelvaneArguments(missing, m, error));
    EXPECT_EQ(error, "--device needs a folder");
    EXPECT_FALSE(m.unknownOption);
  }
  // unknownOption sets this failure apart from a missing folder, which leaves it false, so a
  // caller can tell the two apart.
  EXPECT_FALSE(ParseShelvaneArguments({"--frob", "list"}, c, error));
  EXPECT_TRUE(c.unknownOption);
}

TEST_F(ShelvaneCliTest, EveryCommandPrintsItsUsageForHelpAndTheUsageForAWrongOption) {
  // Taken from the command table, so a command added there is tested here without a change.
  for (const std::string& name : ShelvaneCommandNames()) {
    const Result help = Run({name, "--help"});
    EXPECT_EQ(help.code, 0) << name << ": " << help.err;
    EXPECT_EQ(help.out.rfind("Usage: Shelvane [--device DIR] " + name, 0), 0u) << name << ": " << help.out;
    // Help wins wherever it stands, even after an argument that the command may not take.
    EXPECT_EQ(Run({name, "add", "-h"}).code, 0) << name;

    const Result wrong = Run({name, "--no-such-option"});
    EXPECT_EQ(wrong.code, 2) << name << ": " << wrong.err;
    EXPECT_NE(wrong.err.find("usage: Shelvane"), std::string::npos) << name << ": " << wrong.err;
  }
}

}  // namespace
}  // namespace quorvel::shelvane
