/*
 * Carries the link over nonblocking TCP sockets, with poll supplying the time limits. Listen binds
 * a port, announces it in the discovery folder and returns a listener that withdraws the
 * announcement when destroyed. Connect looks the port up in that folder, and both ends then talk
 * through the same connection class. The folder is the only state the devices share, so stale
 * entries are expected and cleaned up during listing and connecting.
 */
#include "platform/tcp_ir_link.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <iterator>

#include "platform/ir_discovery.h"
#include "platform/unique_fd.h"

namespace quorvel::platform {
namespace {

// Call it directly after the failing call, before anything else can change errno. The number is
// taken before unwinding closes a UniqueFd, so that close cannot disturb it.
[[noreturn]] void ThrowErrno() { throw SocketError(SocketCodeFromErrno(errno)); }

// The caller owns the bare descriptor and should wrap it at once.
int NewSocket() {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) ThrowErrno();
  return fd;
}

sockaddr_in Address(const std::string& ip, uint16_t port) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  // inet_pton takes no host names, and it reports a malformed address without setting errno, so
  // the error number is given here directly.
  if (::inet_pton(AF_INET, ip.c_str(), &a.sin_addr) != 1) throw SocketError(kErrorSocketInvalidArgument);
  return a;
}

// Waits for events on fd; false when the wait ran out.
bool PollFor(int fd, short events, Wait wait) {
  pollfd p{fd, events, 0};
  for (;;) {
    // A negative timeout would make poll wait forever, so it is raised to 0, which only checks.
    const int r = ::poll(&p, 1, static_cast<int>(std::max<Wait::rep>(0, wait.count())));
    // An error or hang-up also ends the wait here; the caller's next call on the socket finds out
    // which it was.
    if (r > 0) return true;
    if (r == 0) return false;
    if (errno != EINTR) ThrowErrno();
  }
}

// A silent peer is given up after 30 + 3 * 10 = 60 seconds. The results are not checked: a
// connection works without an option the system refuses.
void TuneConnection(int fd) {
  // The protocol answers every block with one byte; without this the small
  // writes wait for the peer's delayed acknowledgements.
  const int one = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  // Some waits have no time limit while the connection lives (a person
  // deciding on the other device): probes find a peer that vanished
  // without closing, in about a minute.
  const int idle = 30, interval = 10, count = 3;
  ::setsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &one, sizeof one);
  ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPIDLE, &idle, sizeof idle);
  ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPINTVL, &interval, sizeof interval);
  ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPCNT, &count, sizeof count);
}

// Owns a connected socket, accepted or dialled. The descriptor must be nonblocking already, or
// send and recv would ignore the wait.
class TcpConnection : public IIrConnection {
 public:
  explicit TcpConnection(int fd) : fd_(fd) { TuneConnection(fd); }

  // Both try the call first and wait only when it would block: most calls
  // of a running transfer find their bytes or their room at once.
  size_t Send(const void* buf, size_t n, Wait wait) override {
    if (n == 0) return 0;
    for (bool waited = false;; waited = true) {
      // May take fewer than n bytes, so the caller has to send the rest. MSG_NOSIGNAL turns a
      // closed peer into EPIPE instead of a signal that would end the process.
      const ssize_t sent = ::send(fd_.get(), buf, n, MSG_NOSIGNAL);
      if (sent >= 0) return static_cast<size_t>(sent);
      if (errno != EAGAIN && errno != EINTR) ThrowErrno();
      if (waited || !PollFor(fd_.get(), POLLOUT, wait)) return 0;
    }
  }

  // An empty result means nothing came in time, while 0 for a nonzero n means the peer has
  // finished sending.
  std::optional<size_t> Receive(void* buf, size_t n, Wait wait) override {
    for (bool waited = false;; waited = true) {
      const ssize_t got = ::recv(fd_.get(), buf, n, 0);
      if (got >= 0) return static_cast<size_t>(got);
      if (errno != EAGAIN && errno != EINTR) ThrowErrno();
      if (waited || !PollFor(fd_.get(), POLLIN, wait)) return std::nullopt;
    }
  }

  void ShutdownSend() override { ::shutdown(fd_.get(), SHUT_WR); }

 private:
  UniqueFd fd_;
};

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class TcpListener : public IIrListener {
 public:
  TcpListener(int fd, std::string announced, std::string text)
      : fd_(fd), announced_(std::move(announced)), text_(std::move(text)) {}
  // The body runs before fd_ is closed, so the announcement goes before the port does.
  ~TcpListener() override {
    // Withdraw the announcement unless another listener of this device
    // has replaced it since.
    if (ReadFile(announced_) == text_) ::unlink(announced_.c_str());
  }

  std::unique_ptr<IIrConnection> Accept(Wait wait) override {
    if (!PollFor(fd_.get(), POLLIN, wait)) return nullptr;
    // On Linux an accepted socket does not inherit the listener's flags, so they are asked for
    // again.
    const int fd = ::accept4(fd_.get(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) {
      // The caller may have given up between poll and accept; this counts as no connection yet,
      // not as a failure of the listener.
      if (errno == EAGAIN || errno == EINTR || errno == ECONNABORTED) return nullptr;
      ThrowErrno();
    }
    return std::make_unique<TcpConnection>(fd);
  }

 private:
  UniqueFd fd_;
  std::string announced_;
  std::string text_;
};

}  // namespace

TcpIrLinkOptions TcpIrLinkOptionsFor(const std::string& deviceFolder, const EnvironmentLookup& environment) {
  TcpIrLinkOptions o;
  o.discoveryFolder = ChooseDiscoveryFolder(environment);
  o.deviceId = DeviceIdForFolder(deviceFolder);
  std::string name = deviceFolder;
  while (name.size() > 1 && name.back() == '/') name.pop_back();
  // "/data/reader/" gives "reader". Without a slash npos + 1 wraps to 0 and keeps the whole name;
  // "/" alone gives an empty one.
  name = name.substr(name.find_last_of('/') + 1);
  o.deviceName = name.substr(0, 64);
  if (auto address = environment("QUORVEL_IR_ADDRESS"); address && IsIpv4Address(*address)) o.address = *address;
  return o;
}

std::vector<IrDevice> TcpIrLink::EnumerateDevices() {
  PrepareDiscoveryFolder(options_.discoveryFolder, options_.folderOwner);
  std::vector<IrDevice> devices;
  for (const DiscoveryEntry& e : ReadDiscoveryFolder(options_.discoveryFolder)) {
    if (devices.size() == kMaxDevicesListed) break;
    // Tested before the owner check, so listing never withdraws this device's own entry.
    if (e.deviceId == options_.deviceId) continue;
    if (IsEntryOwnerGone(e)) {
      WithdrawEntry(e);
      continue;
    }
    bool seen = false;
    // The first entry read for an identifier supplies the name shown.
    for (const IrDevice& d : devices) seen = seen || d.id == e.deviceId;
    if (!seen) devices.push_back({e.deviceId, e.deviceName});
  }
  return devices;
}

std::unique_ptr<IIrListener> TcpIrLink::Listen(const std::string& service) {
  PrepareDiscoveryFolder(options_.discoveryFolder, options_.folderOwner);
  UniqueFd fd(NewSocket());
  // Port 0 lets the system pick a free port, which getsockname reads back below. The announcement
  // follows listen, so whoever reads it finds a port already taking connections.
  const sockaddr_in a = Address(options_.address, 0);
  if (::bind(fd.get(), reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0) ThrowErrno();
  if (::listen(fd.get(), 5) != 0) ThrowErrno();
  sockaddr_in bound{};
  socklen_t len = sizeof bound;
  if (::getsockname(fd.get(), reinterpret_cast<sockaddr*>(&bound), &len) != 0) ThrowErrno();
  DiscoveryEntry entry;
  entry.deviceId = options_.deviceId;
  entry.deviceName = options_.deviceName;
  entry.address = options_.address;
  entry.services[service] = ntohs(bound.sin_port);
  entry.ownerPid = ::getpid();
  entry.ownerHost = DiscoveryHostName();
  const std::string path = AnnounceDevice(options_.discoveryFolder, entry);
  return std::make_unique<TcpListener>(fd.release(), path, FormatDiscoveryFile(entry));
}

namespace {

// A connected socket to the address, or the socket error number.
int ConnectTo(const std::string& address, uint16_t port, Wait wait, uint32_t& code) {
  UniqueFd fd(NewSocket());
  const sockaddr_in a = Address(address, port);
  if (::connect(fd.get(), reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0) {
    // EINPROGRESS is the normal start of a nonblocking connect; other errors are final.
    if (errno != EINPROGRESS) {
      code = SocketCodeFromErrno(errno);
      return -1;
    }
    if (!PollFor(fd.get(), POLLOUT, wait)) {
      code = kErrorTimedOut;
      return -1;
    }
    // The socket turns writable when the attempt ends either way; only SO_ERROR tells success, 0,
    // from failure.
    int err = 0;
    socklen_t len = sizeof err;
    if (::getsockopt(fd.get(), SOL_SOCKET, SO_ERROR, &err, &len) != 0) ThrowErrno();
    if (err != 0) {
      code = SocketCodeFromErrno(err);
      return -1;
    }
  }
  return fd.release();
}

}  // namespace

std::unique_ptr<IIrConnection> TcpIrLink::Connect(uint32_t deviceId, const std::string& service) {
  PrepareDiscoveryFolder(options_.discoveryFolder, options_.folderOwner);
  for (const DiscoveryEntry& e : ReadDiscoveryFolder(options_.discoveryFolder)) {
    if (e.deviceId != deviceId) continue;
    const auto port = e.services.find(service);
    if (port == e.services.end()) continue;
    uint32_t code = 0;
    const int fd = ConnectTo(e.address, port->second, options_.connectWait, code);
    if (fd >= 0) return std::make_unique<TcpConnection>(fd);
    // Only a refusal shows that nobody listens there. After a timeout, say, the device may still
    // exist, so its entry stays and the error goes to the caller.
    if (code != kErrorConnectionRefused) throw SocketError(code);
    // No one listens where the device said: it is gone without withdrawing
    // its announcement.
    WithdrawEntry(e);
  }
  // Reached when no entry offered the service or each one tried was refused.
  throw SocketError(kErrorConnectionRefused);
}

}  // namespace quorvel::platform
