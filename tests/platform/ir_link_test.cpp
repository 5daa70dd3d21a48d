// The infrared service, on TCP with a discovery folder and in one process:
// both keep the same contract.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <netinet/in.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>

#include "platform/ir_discovery.h"
#include "platform/memory_ir_link.h"
#include "platform/socket_error.h"
#include "platform/tcp_ir_link.h"
#include "tests/platform/temp_dir.h"

namespace quorvel::platform {
namespace {

// Devices joined one after another on one medium.
class Medium {
 public:
  virtual ~Medium() = default;
  // Links joined on the same medium can find each other, and the medium must outlive them because
  // it owns what they share.
  virtual std::unique_ptr<IIrLink> Join(uint32_t id, const std::string& name) = 0;
};

// The links here have only the discovery folder in common; everything else goes over real sockets.
// Nothing in Join makes the folder, which is left to the link.
class TcpMedium : public Medium {
 public:
  std::unique_ptr<IIrLink> Join(uint32_t id, const std::string& name) override {
    TcpIrLinkOptions o;
    o.discoveryFolder = dir_ / "ir";
    o.deviceId = id;
    o.deviceName = name;
    return std::make_unique<TcpIrLink>(o);
  }
  testing::TempDir dir_;
};

class MemoryMedium : public Medium {
 public:
  std::unique_ptr<IIrLink> Join(uint32_t id, const std::string& name) override { return space_.Join(id, name); }
  MemoryIrSpace space_;
};

// The parameter is a factory and not a medium, so each test starts on an empty medium of its own.
// As a member of the fixture it is destroyed after the links and listeners, which are locals of
// the test body.
class IrLinkContract : public ::testing::TestWithParam<std::function<std::unique_ptr<Medium>()>> {
 protected:
  std::unique_ptr<Medium> medium_ = GetParam()();
};

std::string ReceiveAll(IIrConnection& c) {
  std::string out;
  char buf[256];
  for (;;) {
    const std::optional<size_t> n = c.Receive(buf, sizeof buf, Wait(2000));
    // Receive has three answers: a count, 0 for the end of the stream, and nothing when the wait
    // runs out. Both of the latter stop the loop, so a peer that never closes costs two seconds
    // and fails the caller's comparison instead of hanging the test.
    if (!n || *n == 0) return out;
    out.append(buf, *n);
  }
}

TEST_P(IrLinkContract, AListeningDeviceIsFoundAndTalksBothWays) {
  auto sender = medium_->Join(1, "One");
  auto receiver = medium_->Join(2, "Two");
  auto listener = receiver->Listen(kReaderServiceName);
  const std::vector<IrDevice> seen = sender->EnumerateDevices();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].id, 2u);
  EXPECT_EQ(seen[0].name, "Two");
  EXPECT_TRUE(receiver->EnumerateDevices().empty());  // never itself

  EXPECT_EQ(listener->Accept(Wait(10)), nullptr);
  // Connect has to succeed before Accept is called, since both ends run on this one thread.
  auto client = sender->Connect(2, kReaderServiceName);
  auto server = listener->Accept(Wait(2000));
  ASSERT_NE(server, nullptr);
  EXPECT_EQ(client->Send("name", 4, Wait(1000)), 4u);
  // This closes one direction only: the server sees the end after "name", yet its answer "A" still
  // reaches the client.
  client->ShutdownSend();
  EXPECT_EQ(ReceiveAll(*server), "name");
  char b = 0;
  EXPECT_EQ(server->Receive(&b, 1, Wait(10)), std::optional<size_t>(0));  // the end stays the end
  server->Send("A", 1, Wait(1000));
  EXPECT_EQ(client->Receive(&b, 1, Wait(2000)), std::optional<size_t>(1));
  EXPECT_EQ(b, 'A');
  EXPECT_EQ(client->Receive(&b, 1, Wait(20)), std::nullopt);  // nothing yet: the wait runs out

  server.reset();
  EXPECT_EQ(ReceiveAll(*client), "");
  // On TCP the first Send after the peer has closed may still be taken by the local buffer, and
  // the error shows only once the peer's reset has arrived. Hence the repeated attempts, of which
  // one has to throw.
  EXPECT_THROW(
      {
        for (int i = 0; i < 100; ++i) client->Send("xxxx", 4, Wait(100));
      },
      SocketError);
}

TEST_P(IrLinkContract, ConnectingWhereNoOneListensIsRefused) {
  auto sender = medium_->Join(1, "One");
  auto receiver = medium_->Join(2, "Two");
  // True only for the refusal code; a connection that succeeds or fails with another code gives
  // false. A device that is not listening, a service it does not offer and an unknown device must
  // all look the same to the caller.
  const auto refused = [&](uint32_t id, const std::string& service) {
    try {
      sender->Connect(id, service);
    } catch (const SocketError& e) {
      return e.code() == kErrorConnectionRefused;
    }
    return false;
  };
  EXPECT_TRUE(refused(2, kReaderServiceName));  // not listening yet
  {
    // The listener lives only in this block, and its destruction is what withdraws the offer
    // checked afterwards.
    auto listener = receiver->Listen(kReaderServiceName);
    EXPECT_TRUE(refused(2, "OtherService"));
    EXPECT_TRUE(refused(77, kReaderServiceName));
  }
  EXPECT_TRUE(refused(2, kReaderServiceName));  // the offer was withdrawn
}

TEST_P(IrLinkContract, AtMostFiveDevicesAreListedOldestFirst) {
  std::vector<std::unique_ptr<IIrLink>> links;
  // The listeners are kept because destroying one would take its device off the list.
  std::vector<std::unique_ptr<IIrListener>> listeners;
  for (uint32_t id = 1; id <= 7; ++id) {
    links.push_back(medium_->Join(id, "D" + std::to_string(id)));
    listeners.push_back(links.back()->Listen(kReaderServiceName));
    ::usleep(20000);  // distinct announcement times
  }
  std::vector<uint32_t> ids;
  for (const IrDevice& d : links[2]->EnumerateDevices()) ids.push_back(d.id);
  // links[2] is device 3, which leaves itself out before the limit applies: of 1, 2, 4, 5, 6, 7
  // the oldest five remain and 7 is dropped. Limiting first would have given only 1, 2, 4, 5.
  EXPECT_EQ(ids, (std::vector<uint32_t>{1, 2, 4, 5, 6}));
}

// The suite names go by position, so the TCP factory has to stay first in the list.
INSTANTIATE_TEST_SUITE_P(Links, IrLinkContract,
                         ::testing::Values([] { return std::unique_ptr<Medium>(new TcpMedium); },
                                           [] { return std::unique_ptr<Medium>(new MemoryMedium); }),
                         [](const auto& info) { return info.index == 0 ? std::string("Tcp") : std::string("Memory"); });

// A loopback port no one listens on: bound and closed again.
uint16_t DeadPort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  // The zeroed address leaves the port at 0, which lets the system choose a free one; getsockname
  // then tells which it was.
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t len = sizeof a;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  ::close(fd);
  return ntohs(a.sin_port);
}

// An announcement left behind by a listener killed with -9.
DiscoveryEntry Leftover(const std::string& folder, uint32_t id, int64_t ownerPid) {
  DiscoveryEntry e;
  e.deviceId = id;
  e.deviceName = "Killed";
  e.address = "127.0.0.1";
  e.services[kReaderServiceName] = DeadPort();
  // An owner set here is kept by AnnounceDevice, which lets a test announce on behalf of a process
  // that has ended.
  e.ownerPid = ownerPid;
  e.ownerHost = DiscoveryHostName();
  AnnounceDevice(folder, e);
  return e;
}

TEST(TcpIrLink, StaleAnnouncementsAreRemovedByWhoeverFindsThem) {
  testing::TempDir dir;
  const std::string folder = dir / "ir";
  PrepareDiscoveryFolder(folder);
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  ::waitpid(child, nullptr, 0);
  Leftover(folder, 5, child);      // its process is gone: not listed
  Leftover(folder, 6, ::getpid());  // its process lives, its port refuses
  TcpIrLinkOptions o;
  o.discoveryFolder = folder;
  o.deviceId = 1;
  TcpIrLink link(o);
  // Listing judges an announcement by its owner's process and does not try the port: 5 is dropped
  // and its file removed, while 6 stays although its port refuses.
  const std::vector<IrDevice> listed = link.EnumerateDevices();
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0].id, 6u);
  EXPECT_FALSE(std::filesystem::exists(folder + "/5.json"));
  try {
    link.Connect(6, kReaderServiceName);
    ADD_FAILURE() << "connected";
  } catch (const SocketError& e) {
    EXPECT_EQ(e.code(), kErrorConnectionRefused);
    EXPECT_EQ(std::string(e.what()), "The attempt to connect was rejected.");
  }
  // The refused connection is what removes 6.json, even though the process named in it is still
  // running.
  EXPECT_FALSE(std::filesystem::exists(folder + "/6.json"));
  EXPECT_TRUE(link.EnumerateDevices().empty());
}

// A folder someone else can write into, with an announcement planted in it
// that leads to a live listener: the sender neither lists nor connects.
TEST(TcpIrLink, ASenderRefusesADiscoveryFolderItCannotTrust) {
  struct Case {
    const char* what;
    mode_t mode;
    std::optional<uint32_t> owner;  // whom the sender expects to own it
  };
  const Case cases[] = {
      {"open to everyone", 0777, std::nullopt},
      {"open to the group", 0770, std::nullopt},
      {"another user's", 0700, ::getuid() + 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing::TempDir dir;
    const std::string folder = dir / "ir";
    TcpIrLinkOptions o;
    o.discoveryFolder = folder;
    o.deviceId = 2;
    TcpIrLink foreign(o);
    // Listening makes the folder, so its mode can be changed only afterwards. The listener stays
    // alive, so a sender that ignored the folder's state would really get through.
    auto listener = foreign.Listen(kReaderServiceName);
    ::chmod(folder.c_str(), c.mode);
    o.deviceId = 1;
    o.folderOwner = c.owner;
    TcpIrLink sender(o);
    // Listing and connecting each have to check the folder for themselves, so both are tried and
    // must fail with the same code and name the folder.
    for (const auto& use : std::vector<std::function<void()>>{[&] { sender.EnumerateDevices(); },
                                                              [&] { sender.Connect(2, kReaderServiceName); }}) {
      try {
        use();
        ADD_FAILURE() << "the folder was used";
      } catch (const SocketError& e) {
        EXPECT_EQ(e.code(), kErrorNetworkDown);
        EXPECT_NE(std::string(e.what()).find(folder), std::string::npos) << e.what();
      }
    }
    // Nothing arrived at the live listener, so the sender gave up before opening a connection.
    EXPECT_EQ(listener->Accept(Wait(50)), nullptr);
  }
}

// The text for 10035 ends in a space, which is part of the comparison. 10053 has no text here and
// falls back to its number.
TEST(SocketError, KnownNumbersHaveTheirTextsOthersTheirNumber) {
  EXPECT_EQ(SocketErrorText(10048), "The specified address is already in use.");
  EXPECT_EQ(SocketErrorText(10035),
            "The socket is marked as nonblocking and the connection cannot be completed immediately. ");
  EXPECT_EQ(SocketErrorText(10053), "Socket Error: 10053");
}

}  // namespace
}  // namespace quorvel::platform
