/*
 * Checks how the device folder is chosen, created, refused and used on a read-only disk. The tests
 * that open a folder build a tree in a TempDir, call DeviceFolder::Open on it and then mostly look
 * at the disk itself, so what the class reports and what it did there are checked apart. SystemDb
 * is opened on the path the folder gives, which ties the two classes together. The read-only test
 * depends on its order: the folders are filled while the disk can be written, used inside
 * RunOnReadOnlyMount, and compared with the stored state afterwards.
 */
#include "platform/device_folder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

#include "platform/file_error.h"
#include "platform/system_db.h"
#include "tests/platform/read_only_mount.h"
#include "tests/platform/temp_dir.h"

namespace quorvel::platform::testing {
namespace {

// The map is copied into the lambda, so the lookup stays valid after the argument is gone. An
// absent variable gives nullopt and one set to "" gives an empty string; the chooser has to treat
// both as unset.
EnvironmentLookup Env(std::map<std::string, std::string> vars) {
  return [vars](const char* name) -> std::optional<std::string> {
    auto it = vars.find(name);
    if (it == vars.end()) return std::nullopt;
    return it->second;
  };
}

TEST(DeviceFolder, ChoosesTheArgumentThenTheEnvironment) {
  struct Case {
    const char* what;
    std::string argument;
    std::map<std::string, std::string> env;
    std::string expected;
  };
  // The first three rows also set a source of lower rank, which must lose. The argument and
  // QUORVEL_DEVICE are taken as they stand, while XDG_DATA_HOME gets "/quorvel/device" appended
  // and HOME gets "/.local/share/quorvel/device".
  const Case cases[] = {
      {"argument wins", "/dev1", {{"QUORVEL_DEVICE", "/dev2"}, {"HOME", "/home/u"}}, "/dev1"},
      {"QUORVEL_DEVICE", "", {{"QUORVEL_DEVICE", "/dev2"}, {"XDG_DATA_HOME", "/x"}}, "/dev2"},
      {"XDG_DATA_HOME", "", {{"XDG_DATA_HOME", "/x"}, {"HOME", "/home/u"}}, "/x/quorvel/device"},
      {"relative XDG_DATA_HOME is ignored", "", {{"XDG_DATA_HOME", "x"}, {"HOME", "/home/u"}},
       "/home/u/.local/share/quorvel/device"},
      {"empty values are unset", "", {{"QUORVEL_DEVICE", ""}, {"XDG_DATA_HOME", ""}, {"HOME", "/h"}},
       "/h/.local/share/quorvel/device"},
      {"HOME", "", {{"HOME", "/home/u"}}, "/home/u/.local/share/quorvel/device"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ChooseDeviceFolder(c.argument, Env(c.env)), c.expected) << c.what;
  }
  // A relative folder is made absolute.
  const std::string relative = ChooseDeviceFolder("dev", Env({}));
  // Only the two ends are compared, so the test does not depend on the folder it is run from.
  EXPECT_EQ(relative[0], '/');
  EXPECT_EQ(relative.substr(relative.size() - 4), "/dev");
}

TEST(DeviceFolder, IsCreatedOnFirstUseAndKeptAfterwards) {
  TempDir dir;
  const std::string root = dir / "a/b/device";
  // Neither a nor a/b exists yet, so the parents have to be made too. The slash at the end must be
  // dropped, or Root() and the paths built from it would differ from the ones expected below.
  DeviceFolder folder = DeviceFolder::Open(root + "/");
  EXPECT_EQ(folder.Root(), root);
  EXPECT_EQ(folder.FilesPath(), root + "/files");
  EXPECT_EQ(folder.SystemDbPath(), root + "/system.db");
  struct stat st {};
  EXPECT_EQ(::stat((root + "/files/My Documents").c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  {
    // The block ends this SystemDb before the folder is opened again, so the table has to be found
    // on disk.
    SystemDb db(folder.SystemDbPath());
    db.Exec("CREATE TABLE kept(x)");
  }
  DeviceFolder::Open(root);  // a second open changes nothing
  SystemDb db(folder.SystemDbPath());
  Statement s(db, "SELECT count(*) FROM sqlite_master WHERE name = 'kept'");
  // count(*) gives a row even when nothing matches, so a lost table shows as 0 in the next check
  // and not as a failed Step.
  ASSERT_TRUE(s.Step());
  EXPECT_EQ(sqlite3_column_int(s.get(), 0), 1);
}

// The text of the DeviceFolderError that opening root gives ("" for none).
std::string OpenError(const std::string& root) {
  // Only DeviceFolderError becomes text. An exception of another type leaves this function, so it
  // cannot pass for a wrong message.
  try {
    DeviceFolder::Open(root);
  } catch (const DeviceFolderError& e) {
    return e.what();
  }
  return "";
}

TEST(DeviceFolder, NamesTheRealCauseOfAFolderThatCannotBeUsed) {
  TempDir dir;
  dir.Write("plain", "not a folder");
  std::filesystem::create_directories(dir / "outside");
  dir.Write("outside/passwd", "root:x:0:0");
  std::filesystem::create_directories(dir / "linked");
  // The link leads to a real folder, so a check that follows links would find nothing wrong with
  // it; the entry itself has to be looked at.
  std::filesystem::create_directory_symlink(dir / "outside", dir / "linked/files");
  std::filesystem::create_directories(dir / "filefiles");
  dir.Write("filefiles/files", "x");
  std::filesystem::create_directories(dir / "linkeddb/files");
  std::filesystem::create_symlink(dir / "outside/passwd", dir / "linkeddb/system.db");
  struct Case {
    std::string root;
    std::string named;  // the path the error names
    const char* cause;
  };
  // The path named is the entry in the way, not always the root asked for: opening plain/a/b must
  // name plain, two levels up.
  const Case cases[] = {
      {dir / "plain", dir / "plain", "is a file, not a folder"},
      {dir / "plain/device", dir / "plain", "is a file, not a folder"},
      {dir / "plain/a/b", dir / "plain", "is a file, not a folder"},
      {dir / "linked", dir / "linked/files", "is a link"},
      {dir / "filefiles", dir / "filefiles/files", "is a file, not a folder"},
      {dir / "linkeddb", dir / "linkeddb/system.db", "is a link"},
  };
  for (const Case& c : cases) {
    const std::string text = OpenError(c.root);
    // Path and cause are searched for as one piece. For plain/device, a text saying that
    // "plain/device is a file, not a folder" would not match, because "plain" must be followed
    // directly by the cause.
    EXPECT_NE(text.find(c.named + " " + c.cause), std::string::npos) << c.root << ": " << text;
  }
  // Nothing was made through the links, nor written where they lead.
  EXPECT_FALSE(std::filesystem::exists(dir / "outside/My Documents"));
  EXPECT_FALSE(std::filesystem::exists(dir / "outside/system.db"));
  std::ifstream passwd(dir / "outside/passwd");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(passwd), {}), "root:x:0:0");
}

TEST(SystemDb, ALinkIsNotFollowed) {
  TempDir dir;
  dir.Write("passwd", "root:x:0:0");
  std::filesystem::create_symlink(dir / "passwd", dir / "system.db");
  EXPECT_THROW(SystemDb db(dir / "system.db"), SystemDbError);
  // The in-memory form must refuse the link as well, or the content of the file it leads to would
  // be taken for a database.
  EXPECT_THROW(SystemDb db(dir / "system.db", SystemDb::InMemoryCopy{}), SystemDbError);
  std::ifstream passwd(dir / "passwd");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(passwd), {}), "root:x:0:0");
}

// The number in table t of system.db, -1 when there is none.
int StoredNumber(SystemDb& db) {
  // A missing table makes the query throw and an empty one gives no row; both end as -1, which
  // cannot be confused with the 7 and 8 stored by the test.
  try {
    Statement s(db, "SELECT n FROM t");
    return s.Step() ? sqlite3_column_int(s.get(), 0) : -1;
  } catch (const SystemDbError&) {
    return -1;
  }
}

TEST(DeviceFolder, OnAReadOnlyDiskIsReadAndChangesStayInMemory) {
  TempDir dir;
  const std::string withDb = dir / "with-db";
  const std::string bare = dir / "bare";
  {
    DeviceFolder::Open(withDb);
    SystemDb db(withDb + "/system.db");
    db.Exec("CREATE TABLE t(n); INSERT INTO t VALUES(7)");
  }
  std::filesystem::create_directories(bare + "/files");
  // The body stops at its first failure and returns it as text, with "" for success. An empty
  // optional means that the mount could not be made, and the test is then skipped.
  const std::optional<std::string> result = RunOnReadOnlyMount(dir.path(), [&]() -> std::string {
    const DeviceFolder folder = DeviceFolder::Open(withDb);
    if (!folder.IsReadOnly()) return "a read-only device folder was taken as writable";
    SystemDb copy(folder.SystemDbPath(), SystemDb::InMemoryCopy{});
    if (StoredNumber(copy) != 7) return "the copy does not hold what is stored";
    copy.Exec("UPDATE t SET n = 8");
    if (StoredNumber(copy) != 8) return "the copy cannot be changed";

    // Without a system.db and without My Documents: nothing can be made,
    // and the device opens all the same with an empty database.
    const DeviceFolder empty = DeviceFolder::Open(bare);
    if (!empty.IsReadOnly()) return "a read-only device folder without a database was taken as writable";
    SystemDb none(empty.SystemDbPath(), SystemDb::InMemoryCopy{});
    if (StoredNumber(none) != -1) return "the empty copy holds something";
    // Read-only use is for a folder that is already there; one that would have to be created is
    // still an error.
    if (OpenError(dir / "new") .find("cannot be made") == std::string::npos) return "a new folder was not refused";
    return "";
  });
  if (!result) GTEST_SKIP() << "no private read-only mount can be made here";
  EXPECT_EQ(*result, "");
  SystemDb db(withDb + "/system.db");
  // The stored number is still 7, so the update to 8 reached only the copy in memory.
  EXPECT_EQ(StoredNumber(db), 7);
  EXPECT_FALSE(std::filesystem::exists(bare + "/system.db"));
  EXPECT_FALSE(std::filesystem::exists(bare + "/files/My Documents"));
}

TEST(DeviceFolder, AWritableFolderIsNotReadOnly) {
  TempDir dir;
  // The first call creates the folder and the second finds it there; both ways through Open must
  // report it as writable.
  EXPECT_FALSE(DeviceFolder::Open(dir / "device").IsReadOnly());
  EXPECT_FALSE(DeviceFolder::Open(dir / "device").IsReadOnly());
}

}  // namespace
}  // namespace quorvel::platform::testing
