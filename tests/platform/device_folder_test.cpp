#include "platform/device_folder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <map>

#include "platform/file_error.h"
#include "platform/system_db.h"
#include "tests/platform/temp_dir.h"

namespace quorvel::platform::testing {
namespace {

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
  EXPECT_EQ(relative[0], '/');
  EXPECT_EQ(relative.substr(relative.size() - 4), "/dev");
}

TEST(DeviceFolder, IsCreatedOnFirstUseAndKeptAfterwards) {
  TempDir dir;
  const std::string root = dir / "a/b/device";
  DeviceFolder folder = DeviceFolder::Open(root + "/");
  EXPECT_EQ(folder.root(), root);
  EXPECT_EQ(folder.filesPath(), root + "/files");
  EXPECT_EQ(folder.systemDbPath(), root + "/system.db");
  struct stat st {};
  EXPECT_EQ(::stat((root + "/files/My Documents").c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  {
    SystemDb db(folder.systemDbPath());
    db.Exec("CREATE TABLE kept(x)");
  }
  DeviceFolder::Open(root);  // a second open changes nothing
  SystemDb db(folder.systemDbPath());
  Statement s(db, "SELECT count(*) FROM sqlite_master WHERE name = 'kept'");
  ASSERT_TRUE(s.Step());
  EXPECT_EQ(sqlite3_column_int(s.get(), 0), 1);
}

TEST(DeviceFolder, ReportsAFolderThatCannotBeMade) {
  TempDir dir;
  dir.Write("plain", "not a folder");
  try {
    DeviceFolder::Open(dir / "plain");
    FAIL() << "no error";
  } catch (const FileError& e) {
    EXPECT_NE(std::string(e.what()).find(dir / "plain"), std::string::npos) << e.what();
  }
}

}  // namespace
}  // namespace quorvel::platform::testing
