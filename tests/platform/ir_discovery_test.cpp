// Discovery files: what counts as a device, in what order devices are
// listed, and which folders are trusted.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utime.h>

#include "platform/ir_discovery.h"
#include "platform/socket_error.h"
#include "tests/platform/temp_dir.h"

namespace quorvel::platform {
namespace {

using testing::TempDir;

TEST(IrDiscovery, AWellFormedFileIsReadAndWrittenBackAlike) {
  const auto e = ParseDiscoveryFile(
      " {\"deviceId\": 3735928559, \"deviceName\": \"Reader \\u00e9\\\"1\\\"\", \"address\": \"127.0.0.1\",\n"
      "  \"services\": {\"VLReaderServer\": 40123, \"Other\": 1}, \"extra\": [1, {\"a\": null}, true, -3]} ");
  ASSERT_TRUE(e.has_value());
  EXPECT_EQ(e->deviceId, 3735928559u);
  EXPECT_EQ(e->deviceName, "Reader \xC3\xA9\"1\"");
  EXPECT_EQ(e->address, "127.0.0.1");
  EXPECT_EQ(e->services.at("VLReaderServer"), 40123);
  // The name holds quotes and a non-ASCII letter, so this round trip fails if the writer does not
  // escape what the parser unescapes.
  const auto again = ParseDiscoveryFile(FormatDiscoveryFile(*e));
  ASSERT_TRUE(again.has_value());
  EXPECT_EQ(again->deviceName, e->deviceName);
  EXPECT_EQ(again->services, e->services);
}

TEST(IrDiscovery, DamagedOrHostileFilesAreNoDevice) {
  // A valid address and service list without the outer braces. The cases built around it are
  // therefore wrong in one respect only, and a refusal can be put down to that.
  const std::string ok = R"("address": "127.0.0.1", "services": {"VLReaderServer": 4000})";
  // Numbers sit just outside their range: 4294967296 is one more than 32 bits hold, and ports 0
  // and 65536 enclose the valid 1 to 65535. Overlong names, deep nesting and oversized files are
  // refused even though they are well-formed JSON. The last case drops three characters of ok, so
  // the text stops inside the port number, at 40.
  const std::vector<std::string> cases = {
      "",
      "{",
      "[]",
      "{" + ok + "}",                                              // no identifier
      R"({"deviceId": 1, "services": {}})",                        // no address
      R"({"deviceId": 4294967296, )" + ok + "}",                   // identifier out of range
      R"({"deviceId": -1, )" + ok + "}",
      R"({"deviceId": 1.5, )" + ok + "}",
      R"({"deviceId": 1, "address": "example.org"})",
      R"({"deviceId": 1, "address": "127.0.0.256"})",
      R"({"deviceId": 1, "address": "1.2.3"})",
      R"({"deviceId": 1, "address": "127.0.0.1", "services": {"VLReaderServer": 0}})",
      R"({"deviceId": 1, "address": "127.0.0.1", "services": {"VLReaderServer": 65536}})",
      R"({"deviceId": 1, "address": "127.0.0.1", "services": {"VLReaderServer": "80"}})",
      R"({"deviceId": 1, "deviceName": "a\nb", )" + ok + "}",     // control characters
      "{\"deviceId\": 1, \"deviceName\": \"a\x01" "b\", " + ok + "}",
      R"({"deviceId": 1, "deviceName": ")" + std::string(65, 'n') + "\", " + ok + "}",
      R"({"deviceId": 1, )" + ok + "} trailing",
      R"({"deviceId": 1, )" + ok + ", \"deep\": " + std::string(100, '[') + std::string(100, ']') + "}",
      R"({"deviceId": 1, )" + ok + ", \"pad\": \"" + std::string(5000, 'x') + "\"}",
      R"({"deviceId": 1, )" + ok.substr(0, ok.size() - 3),            // cut short
  };
  // The text is cut to 120 characters so that a failure on the padded case does not print
  // thousands of them.
  for (const std::string& text : cases) EXPECT_FALSE(ParseDiscoveryFile(text).has_value()) << text.substr(0, 120);
}

TEST(IrDiscovery, TheFolderListsReadableDevicesOldestFirst) {
  TempDir dir;
  // Despite its name, age is a modification time in seconds since the epoch, so the smallest value
  // is the oldest file. Setting it by hand fixes the order without waiting between announcements.
  const auto announce = [&](uint32_t id, time_t age) {
    DiscoveryEntry e;
    e.deviceId = id;
    e.deviceName = "Reader " + std::to_string(id);
    e.address = "127.0.0.1";
    e.services["VLReaderServer"] = static_cast<uint16_t>(4000 + id);
    const std::string path = AnnounceDevice(dir.path(), e);
    const utimbuf times{age, age};
    ::utime(path.c_str(), &times);
  };
  announce(3, 3000);
  announce(1, 1000);
  announce(2, 2000);
  // Three entries that must not reach the list or stop the reading of the others: damaged JSON, a
  // file without the .json ending, and a link that leads out of the folder.
  dir.Write("9.json", "{\"deviceId\": 9, damaged");
  dir.Write("notes.txt", "{}");
  ::symlink("/etc/passwd", (dir / "8.json").c_str());
  std::vector<uint32_t> ids;
  for (const DiscoveryEntry& e : ReadDiscoveryFolder(dir.path())) ids.push_back(e.deviceId);
  // The devices were announced as 3, 1, 2, so this order can come only from the file times or the
  // identifiers, not from the order of making.
  EXPECT_EQ(ids, (std::vector<uint32_t>{1, 2, 3}));
  EXPECT_TRUE(ReadDiscoveryFolder(dir / "missing").empty());
}

// What PrepareDiscoveryFolder says about a folder: empty when trusted.
std::string Problem(const std::string& folder, std::optional<uint32_t> owner = std::nullopt) {
  try {
    PrepareDiscoveryFolder(folder, owner);
    return std::string();
  } catch (const SocketError& e) {
    // The refusals share this one code, so callers of Problem tell them apart by the text.
    EXPECT_EQ(e.code(), kErrorNetworkDown);
    return e.what();
  }
}

TEST(IrDiscovery, OnlyAPrivateFolderOfOurOwnIsTrusted) {
  TempDir dir;
  EXPECT_EQ(Problem(dir / "new"), "");
  struct stat st {};
  ASSERT_EQ(::stat((dir / "new").c_str(), &st), 0);
  // The mask leaves the permission bits and drops the file type that st_mode also holds.
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_EQ(Problem(dir / "new"), "");  // found again as made
  ::mkdir((dir / "open").c_str(), 0700);
  ::chmod((dir / "open").c_str(), 0777);
  ::mkdir((dir / "group").c_str(), 0700);
  ::chmod((dir / "group").c_str(), 0770);
  // The two folders above get their modes from chmod because the mode given to mkdir is reduced by
  // the umask: under 022, 0777 would come out as 0755 and no longer be writable by others.
  dir.Write("file", "x");
  ::symlink((dir / "new").c_str(), (dir / "link").c_str());  // even to a folder of ours
  struct Case {
    std::string folder;
    std::optional<uint32_t> owner;
    std::string says;  // part of the message after the folder's name
  };
  // The link leads to a folder that was just accepted, so the refusal shows that the name itself
  // is examined and not what it reaches. Only the last part of a path is made, which is why
  // no/such/parent fails. The last case expects the next user number as owner, which makes our own
  // folder look foreign without needing root.
  const Case cases[] = {
      {dir / "open", std::nullopt, "can be changed by other users: make it private (chmod 700 " + dir / "open"},
      {dir / "group", std::nullopt, "can be changed by other users"},
      {dir / "file", std::nullopt, "is not a folder"},
      {dir / "link", std::nullopt, "is not a folder"},
      {dir / "no/such/parent", std::nullopt, "cannot be made"},
      {dir / "new", ::getuid() + 1, "belongs to another user"},
  };
  for (const Case& c : cases) {
    const std::string problem = Problem(c.folder, c.owner);
    // rfind with position 0 can match only at the start, so this tests that the message begins
    // with the folder's name.
    EXPECT_EQ(problem.rfind("The discovery folder " + c.folder + " ", 0), 0u) << problem;
    EXPECT_NE(problem.find(c.says), std::string::npos) << problem;
    EXPECT_NE(problem.find("QUORVEL_IR_DIR"), std::string::npos) << problem;
  }
}

TEST(IrDiscovery, AFolderMadeFirstByAnotherUserIsRefused) {
  if (::getuid() != 0) GTEST_SKIP() << "only root can give a folder to another user";
  TempDir dir;
  ::mkdir((dir / "theirs").c_str(), 0700);
  ASSERT_EQ(::chown((dir / "theirs").c_str(), 4242, 4242), 0);
  EXPECT_NE(Problem(dir / "theirs").find("belongs to another user"), std::string::npos);
  // The same folder is accepted once 4242 is named as its owner: the comparison is with the
  // expected owner, and with the current user only when none is given.
  EXPECT_EQ(Problem(dir / "theirs", 4242), "");
}

TEST(IrDiscovery, AnAnnouncementNamesItsOwnerAndIsWithdrawnOnlyWhileUnchanged) {
  TempDir dir;
  DiscoveryEntry e;
  e.deviceId = 7;
  e.address = "127.0.0.1";
  e.services["VLReaderServer"] = 4000;
  AnnounceDevice(dir.path(), e);
  std::vector<DiscoveryEntry> read = ReadDiscoveryFolder(dir.path());
  ASSERT_EQ(read.size(), 1u);
  // The entry was announced without an owner, so the process number and host name read back were
  // filled in on the way to the file.
  EXPECT_EQ(read[0].ownerPid, ::getpid());
  EXPECT_EQ(read[0].ownerHost, DiscoveryHostName());
  EXPECT_EQ(read[0].file, dir / "7.json");
  EXPECT_FALSE(IsEntryOwnerGone(read[0]));  // this process

  // A process that has ended, on this host and on another one.
  const pid_t child = ::fork();
  // _exit ends the child without running the exit handlers and flushing the buffers it copied from
  // the test. The parent then waits for it, because an ended child keeps its process number until
  // it is collected.
  if (child == 0) ::_exit(0);
  ::waitpid(child, nullptr, 0);
  DiscoveryEntry gone = read[0];
  gone.ownerPid = child;
  EXPECT_TRUE(IsEntryOwnerGone(gone));
  // A process number means something only on its own host, so an entry from another host is never
  // judged gone.
  gone.ownerHost = "elsewhere";
  EXPECT_FALSE(IsEntryOwnerGone(gone));
  gone.ownerPid = 0;  // an older reader's file says nothing
  EXPECT_FALSE(IsEntryOwnerGone(gone));

  // The device announced itself again (another port): the old entry's
  // withdrawal leaves the new file alone.
  e.services["VLReaderServer"] = 4001;
  // The same identifier gives the same file, 7.json, which now holds port 4001 while read[0] still
  // describes 4000. The withdrawal has to compare contents, not just the name; an entry read
  // afresh matches and is removed.
  AnnounceDevice(dir.path(), e);
  WithdrawEntry(read[0]);
  ASSERT_EQ(ReadDiscoveryFolder(dir.path()).size(), 1u);
  WithdrawEntry(ReadDiscoveryFolder(dir.path())[0]);
  EXPECT_TRUE(ReadDiscoveryFolder(dir.path()).empty());
}

TEST(IrDiscovery, TheFolderComesFromTheEnvironment) {
  struct Case {
    std::map<std::string, std::string> env;
    std::string folder;
  };
  const std::string fallback = "/tmp/quorvel-ir-" + std::to_string(::getuid());
  // QUORVEL_IR_DIR is used as it stands and wins over XDG_RUNTIME_DIR, which gets a subfolder of
  // its own. A relative XDG_RUNTIME_DIR is passed over for the fallback, whose name carries the
  // user number so that users do not share it.
  const Case cases[] = {
      {{{"QUORVEL_IR_DIR", "/x/ir"}, {"XDG_RUNTIME_DIR", "/run/u"}}, "/x/ir"},
      {{{"QUORVEL_IR_DIR", ""}, {"XDG_RUNTIME_DIR", "/run/u"}}, "/run/u/quorvel-ir"},
      {{{"XDG_RUNTIME_DIR", "relative"}}, fallback},
      {{}, fallback},
  };
  for (const Case& c : cases) {
    // The lookup is handed in as a function, so the cases need not change the environment of the
    // test process.
    const auto env = [&](const char* name) -> std::optional<std::string> {
      const auto it = c.env.find(name);
      if (it == c.env.end()) return std::nullopt;
      return it->second;
    };
    EXPECT_EQ(ChooseDiscoveryFolder(env), c.folder);
  }
}

}  // namespace
}  // namespace quorvel::platform
