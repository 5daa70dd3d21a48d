// qtitle send and qtitle receive over the TCP link: with each other, and
// with a separate implementation of the protocol (transfer_peer.py) playing
// a well-behaved or a hostile peer.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <thread>

#include "maker/content_stream.h"
#include "maker/pseudo_english.h"
#include "maker/title_writer.h"
#include "platform/host_file_system.h"
#include "tests/platform/temp_dir.h"
#include "tests/qtitle/run_qtitle.h"
#include "titles/title.h"

namespace quorvel::qtitle {
namespace {

using testing::RunQtitle;
namespace fs = std::filesystem;

// Carries a title over the link between qtitle send and qtitle receive, or between one of them and
// a Python peer run as a child process. The two sides find each other through announcements in a
// discovery folder that the fixture makes and names in QUORVEL_IR_DIR. The receiving side has to
// be up first: qtitle receive runs on its own thread until its announcement appears, while the
// peer prints "listening". Each transfer is then judged by exit codes or the peer's last line, by
// the JSON, and by the bytes that were or were not stored.
const std::string kPeer = std::string(QUORVEL_SOURCE_DIR) + "/tests/qtitle/transfer_peer.py";

// A title of a few blocks, made by the maker.
maker::Bytes Title() {
  maker::TitleDescription d;
  d.name = "Atlas";
  d.format = 4;
  std::vector<maker::ContentsNode> items;
  // Each round adds one contents entry and one chapter text, which keeps the two lists matched by
  // index.
  for (uint16_t k = 0; k < 3; ++k) {
    items.push_back(maker::ContentsNode::Chapter(k, "Chapter " + std::to_string(k)));
    d.chapters.push_back(maker::MakeChapterStream("C", maker::PseudoEnglishParagraphs(4000, k + 1)));
  }
  d.contents = {maker::ContentsNode::Section("Atlas", std::move(items))};
  return maker::WriteTitle(d).file;
}

// Gives an empty string for a file that cannot be opened, so a missing file shows up as a
// difference from the title's bytes.
std::string ReadHost(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The file system object is declared first so that it outlives the title that uses it.
bool OpensAsTitle(const std::string& hostPath) {
  platform::HostFileSystem host;
  CTitle title(host, hostPath);
  return title.Open();
}

class TransferCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    ir_ = dir_ / "ir";
    ::setenv("QUORVEL_IR_DIR", ir_.c_str(), 1);
    fs::create_directory(ir_);
    // Replaces whatever rights the umask left with owner-only ones, since the sender refuses a
    // discovery folder that others can change.
    fs::permissions(ir_, fs::perms::owner_all, fs::perm_options::replace);
    title_ = Title();
    testing::WriteFile(dir_ / "Atlas.pdb", title_);
  }

  // Waits until some device announces itself in the discovery folder.
  void WaitForAnnouncement() {
    // Gives up after 500 tries 10 ms apart, about five seconds.
    for (int i = 0; i < 500; ++i) {
      for (const auto& e : fs::directory_iterator(ir_)) {
        if (e.path().extension() == ".json") return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // FAIL returns from this helper only; the calling test goes on to its next step with the
    // failure recorded.
    FAIL() << "no device announced itself";
  }

  // Starts the peer with arguments; PeerLine reads what it prints, line by
  // line, and FinishPeer its last line once it has ended.
  void StartPeer(const std::string& args) {
    // Error output is joined to the pipe, so a Python error appears as the line read in place of
    // the expected one.
    peer_ = ::popen(("python3 '" + kPeer + "' " + args + " 2>&1").c_str(), "r");
    ASSERT_NE(peer_, nullptr);
  }
  std::string PeerLine() {
    char line[512] = {};
    // End of output gives an empty string, the same as an empty line. A line longer than 511
    // characters would come back in pieces.
    if (!std::fgets(line, sizeof line, peer_)) return "";
    std::string s = line;
    if (!s.empty() && s.back() == '\n') s.pop_back();
    return s;
  }
  std::string FinishPeer() {
    // The line is read before pclose, which ends the stream and waits for the peer to exit.
    // Earlier lines, such as "listening", must already have been taken with PeerLine.
    const std::string line = PeerLine();
    ::pclose(peer_);
    peer_ = nullptr;
    return line;
  }

  std::string Device(const char* name) { return dir_ / name; }
  // The host path of a title in the device's \My Documents folder, for example B/files/My
  // Documents/Atlas.pdb under the temporary folder.
  std::string Stored(const char* device, const char* name) { return dir_ / (std::string(device) + "/files/My Documents/" + name); }

  platform::testing::TempDir dir_;
  std::string ir_;
  maker::Bytes title_;
  FILE* peer_ = nullptr;
};

TEST_F(TransferCommand, SendAndReceiveCarryATitleBetweenTwoDevices) {
  // The receiver needs a thread of its own because RunQtitle returns only when the command has
  // ended, and the sender has to run meanwhile.
  auto receiving = std::async(std::launch::async, [&] {
    return RunQtitle({"receive", "--device", Device("B"), "--timeout", "20"});
  });
  WaitForAnnouncement();
  const auto sent = RunQtitle({"send", "--device", Device("A"), dir_ / "Atlas.pdb", "--timeout", "20"});
  const auto received = receiving.get();
  const std::string size = std::to_string(title_.size());
  // Rounds up to whole blocks of 4094 bytes: 4094 bytes give 1 block and 4095 give 2.
  const std::string blocks = std::to_string((title_.size() + 4093) / 4094);
  EXPECT_EQ(sent.code, 0) << sent.err;
  EXPECT_EQ(received.code, 0) << received.err;
  EXPECT_EQ(received.out, "{\"result\": \"ok\", \"name\": \"Atlas.pdb\", \"size\": " + size + ", \"bytes\": " + size +
                              ", \"blocks\": " + blocks + ", \"file\": \"\\\\My Documents\\\\Atlas.pdb\", \"messages\": []}\n");
  EXPECT_NE(sent.out.find("\"result\": \"ok\""), std::string::npos) << sent.out;
  EXPECT_NE(sent.err.find("Sending title..."), std::string::npos);
  EXPECT_EQ(ReadHost(Stored("B", "Atlas.pdb")), std::string(title_.begin(), title_.end()));
  EXPECT_TRUE(OpensAsTitle(Stored("B", "Atlas.pdb")));
  // An announcement left behind would also make the next WaitForAnnouncement return before the new
  // receiver is ready.
  EXPECT_TRUE(fs::is_empty(ir_));  // the receiver withdrew its announcement

  // Again into a folder holding it: refused unless --overwrite yes.
  for (const char* overwrite : {"no", "yes"}) {
    auto again = std::async(std::launch::async, [&] {
      return RunQtitle({"receive", "--device", Device("B"), "--overwrite", overwrite, "--timeout", "20"});
    });
    WaitForAnnouncement();
    const auto resent = RunQtitle({"send", "--device", Device("A"), dir_ / "Atlas.pdb"});
    const auto result = again.get();
    const bool yes = std::string(overwrite) == "yes";
    EXPECT_EQ(result.code, yes ? 0 : 1);
    EXPECT_NE(result.out.find(yes ? "\"result\": \"ok\"" : "\"result\": \"rejected\""), std::string::npos);
    // The sender must learn the outcome as well, not just the receiver that decided it.
    EXPECT_NE(resent.out.find(yes ? "\"result\": \"ok\"" : "\"result\": \"rejected\""), std::string::npos);
    if (!yes) EXPECT_NE(resent.out.find("Title was rejected."), std::string::npos) << resent.out;
  }
}

TEST_F(TransferCommand, BothCommandsTalkToASeparateImplementation) {
  if (std::system("python3 -c 'pass' >/dev/null 2>&1") != 0) GTEST_SKIP() << "python3 is not installed";
  // qtitle send to the peer's receiver, which skips a stray byte before
  // every acknowledgement it sends.
  StartPeer("receive '" + ir_ + "' '" + (dir_ / "peer.pdb") + "' --ack-junk");
  // Waits until the peer can be reached, and takes this line off the pipe so that FinishPeer reads
  // the result.
  EXPECT_EQ(PeerLine(), "listening");
  const auto sent = RunQtitle({"send", "--device", Device("A"), dir_ / "Atlas.pdb"});
  EXPECT_EQ(sent.code, 0) << sent.err;
  EXPECT_EQ(FinishPeer(), "ok Atlas.pdb " + std::to_string(title_.size()));
  EXPECT_EQ(ReadHost(dir_ / "peer.pdb"), std::string(title_.begin(), title_.end()));

  // The peer's sender to qtitle receive, into another folder.
  fs::create_directories(Device("B") + "/files/Storage Card");
  auto receiving = std::async(std::launch::async, [&] {
    return RunQtitle({"receive", "--device", Device("B"), "--folder", "\\Storage Card", "--timeout", "20"});
  });
  WaitForAnnouncement();
  // The name sent includes the sender's own folder, \My Documents. The receiver keeps only
  // Atlas.pdb of it and puts the file in the folder given with --folder.
  StartPeer("send '" + ir_ + "' '" + (dir_ / "Atlas.pdb") + "' '\\My Documents\\Atlas.pdb'");
  EXPECT_EQ(FinishPeer(), "ok");
  const auto received = receiving.get();
  EXPECT_EQ(received.code, 0) << received.err;
  EXPECT_EQ(ReadHost(dir_ / "B/files/Storage Card/Atlas.pdb"), std::string(title_.begin(), title_.end()));
}

TEST_F(TransferCommand, HostileSendersEndWithAClearResultAndNoFileOutside) {
  if (std::system("python3 -c 'pass' >/dev/null 2>&1") != 0) GTEST_SKIP() << "python3 is not installed";
  struct Case {
    const char* what;
    std::string peerOptions;
    const char* result;
  };
  const Case cases[] = {
      // "../../outside/x.pdb" in 8-bit form: '/' is left after the reduction.
      {"a path with slashes", "--raw-name 132e2e2f2e2e2f6f7574736964652f782e706462", "refused"},
      {"a name length of 2^31", "--raw-name fffeffffffff00000080", "refused"},
      {"a negative size", "--size -5", "refused"},
      {"a sender that goes quiet", "--quiet", "timeout"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto receiving = std::async(std::launch::async, [&] {
      // Long enough for the peer to start on a busy machine; only the quiet
      // sender waits it out.
      return RunQtitle({"receive", "--device", Device("B"), "--timeout", "4"});
    });
    WaitForAnnouncement();
    StartPeer("send '" + ir_ + "' '" + (dir_ / "Atlas.pdb") + "' x.pdb " + c.peerOptions);
    const auto received = receiving.get();
    // The peer's own line is not checked, but the call is needed to close the pipe and wait for
    // the child before the next round reuses peer_.
    FinishPeer();
    EXPECT_EQ(received.code, 1);
    EXPECT_NE(received.out.find(std::string("\"result\": \"") + c.result + "\""), std::string::npos) << received.out;
    EXPECT_EQ(received.err.back(), '\n');
    // No partial file may stay behind either. is_empty throws on a missing folder, so the receiver
    // must have made it.
    EXPECT_TRUE(fs::is_empty(Device("B") + "/files/My Documents"));
    // Two levels up from B/files/My Documents is B, so the path with slashes would end in
    // B/outside; the next check covers one level higher.
    EXPECT_FALSE(fs::exists(dir_ / "B/outside"));
    EXPECT_FALSE(fs::exists(dir_ / "outside"));
  }
}

TEST_F(TransferCommand, NoReceiverAndBadArgumentsAreReported) {
  const auto alone = RunQtitle({"send", "--device", Device("A"), dir_ / "Atlas.pdb", "--timeout", "1"});
  EXPECT_EQ(alone.code, 1);
  EXPECT_NE(alone.out.find("\"result\": \"failed\""), std::string::npos);
  EXPECT_NE(alone.out.find("\"messages\": [\"No devices found\"]"), std::string::npos) << alone.out;

  // These must fail as usage errors, with code 2 and not the 1 of a failed transfer. 4294967296 is
  // one more than a 32-bit device ID can hold.
  const std::vector<std::vector<std::string>> cases = {
      {"send", dir_ / "Atlas.pdb"},
      {"send", "--device", Device("A")},
      {"send", "--device", Device("A"), "x", "--to", "-1"},
      {"send", "--device", Device("A"), "x", "--to", "4294967296"},
      {"send", "--device", Device("A"), "x", "--timeout", "0"},
      {"receive"},
      {"receive", "--device", Device("B"), "--overwrite", "maybe"},
      {"receive", "--device", Device("B"), "--folder", "..\\up"},
      {"receive", "--device", Device("B"), "--timeout", "soon"},
      {"receive", "--device", Device("B"), "extra"},
  };
  for (const auto& args : cases) {
    const auto r = RunQtitle(args);
    EXPECT_EQ(r.code, 2) << args.back();
    EXPECT_EQ(r.out, "");
    // Needed for the next check: with an empty string find gives npos and size() - 1 wraps round
    // to the same value, so it would pass.
    ASSERT_FALSE(r.err.empty());
    // The first line break is also the last character, so the message is exactly one line.
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
  }
}

TEST_F(TransferCommand, ADiscoveryFolderOthersCanChangeIsRefusedByTheSender) {
  // A planted announcement of a device that would take the title.
  std::ofstream(ir_ + "/77.json") << R"({"deviceId": 77, "address": "127.0.0.1", "services": {"VLReaderServer": 9}})";
  // Undoes the owner-only rights from SetUp, after the announcement has been put in place.
  fs::permissions(ir_, fs::perms::all, fs::perm_options::replace);
  const auto sent = RunQtitle({"send", "--device", Device("A"), dir_ / "Atlas.pdb", "--timeout", "1"});
  EXPECT_EQ(sent.code, 1);
  EXPECT_NE(sent.out.find("\"result\": \"failed\""), std::string::npos) << sent.out;
  // A sender that finds no device also ends with "failed" and code 1, so only this message shows
  // that the folder was the reason.
  EXPECT_NE(sent.err.find("The discovery folder " + ir_ + " can be changed by other users"), std::string::npos)
      << sent.err;
}

}  // namespace
}  // namespace quorvel::qtitle
