// Discovery files: what counts as a device, in what order devices are
// listed, and which folders are trusted.
#include <gtest/gtest.h>

#include <sys/stat.h>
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
  const auto again = ParseDiscoveryFile(FormatDiscoveryFile(*e));
  ASSERT_TRUE(again.has_value());
  EXPECT_EQ(again->deviceName, e->deviceName);
  EXPECT_EQ(again->services, e->services);
}

TEST(IrDiscovery, DamagedOrHostileFilesAreNoDevice) {
  const std::string ok = R"("address": "127.0.0.1", "services": {"VLReaderServer": 4000})";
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
  for (const std::string& text : cases) EXPECT_FALSE(ParseDiscoveryFile(text).has_value()) << text.substr(0, 120);
}

TEST(IrDiscovery, TheFolderListsReadableDevicesOldestFirst) {
  TempDir dir;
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
  dir.Write("9.json", "{\"deviceId\": 9, damaged");
  dir.Write("notes.txt", "{}");
  ::symlink("/etc/passwd", (dir / "8.json").c_str());
  std::vector<uint32_t> ids;
  for (const DiscoveryEntry& e : ReadDiscoveryFolder(dir.path())) ids.push_back(e.deviceId);
  EXPECT_EQ(ids, (std::vector<uint32_t>{1, 2, 3}));
  EXPECT_TRUE(ReadDiscoveryFolder(dir / "missing").empty());
}

TEST(IrDiscovery, OnlyAPrivateFolderOfOurOwnIsTrusted) {
  TempDir dir;
  EXPECT_NO_THROW(PrepareDiscoveryFolder(dir / "new"));
  struct stat st {};
  ASSERT_EQ(::stat((dir / "new").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  ::mkdir((dir / "open").c_str(), 0700);
  ::chmod((dir / "open").c_str(), 0777);
  EXPECT_THROW(PrepareDiscoveryFolder(dir / "open"), SocketError);
  dir.Write("file", "x");
  EXPECT_THROW(PrepareDiscoveryFolder(dir / "file"), SocketError);
  EXPECT_THROW(PrepareDiscoveryFolder(dir / "no/such/parent"), SocketError);
}

TEST(IrDiscovery, TheFolderComesFromTheEnvironment) {
  struct Case {
    std::map<std::string, std::string> env;
    std::string folder;
  };
  const std::string fallback = "/tmp/quorvel-ir-" + std::to_string(::getuid());
  const Case cases[] = {
      {{{"QUORVEL_IR_DIR", "/x/ir"}, {"XDG_RUNTIME_DIR", "/run/u"}}, "/x/ir"},
      {{{"QUORVEL_IR_DIR", ""}, {"XDG_RUNTIME_DIR", "/run/u"}}, "/run/u/quorvel-ir"},
      {{{"XDG_RUNTIME_DIR", "relative"}}, fallback},
      {{}, fallback},
  };
  for (const Case& c : cases) {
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
