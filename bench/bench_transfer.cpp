// Sending a 50 MB title over the short-range link on loopback TCP: the
// transfer protocol (4096-byte blocks, each answered one block behind)
// against a plain TCP copy of the same bytes in the same 4096-byte pieces
// between the same two in-memory file systems. Both report bytes per
// second; the protocol should keep at least half the plain copy's.
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "exchange/title_receiver.h"
#include "exchange/title_sender.h"
#include "platform/memory_file_system.h"
#include "platform/tcp_ir_link.h"

namespace {

using namespace quorvel;

// Equals 52,428,800 bytes, exactly 12,800 pieces of 4096.
constexpr size_t kTitleBytes = 50u << 20;

// Answers Yes, shows nothing.
class QuietEvents : public exchange::ITransferEvents {
 public:
  void Status(const std::string&) override {}
  void Progress(int64_t, int64_t) override {}
  void Message(const std::string&) override {}
  bool AskYesNo(const std::string&) override { return true; }
  bool IsCancelled() override { return false; }
};

// Holds the source title and the discovery folder. Both benchmarks read the same title, so their
// rates compare like with like.
struct Fixture {
  Fixture() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "quorvel-bench-ir-XXXXXX").string();
    folder = ::mkdtemp(tmpl.data());
    std::vector<uint8_t> bytes(kTitleBytes);
    uint32_t x = 2024;
    // The unsigned product wraps at 32 bits and the top byte is kept: from 2024, x becomes
    // 131,874,305 and the first byte is 7. The fixed seed gives the same title in each run.
    for (uint8_t& b : bytes) b = static_cast<uint8_t>((x = x * 1103515245u + 12345u) >> 24);
    from.AddFile("\\Bench.pdb", std::move(bytes));
  }
  ~Fixture() {
    // With an error code a failed removal does not throw, which inside a destructor would end the
    // program.
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
  }
  platform::TcpIrLink Link(uint32_t id) {
    platform::TcpIrLinkOptions o;
    // Both links share this folder and differ by id, which is what Connect names.
    o.discoveryFolder = folder;
    o.deviceId = id;
    o.deviceName = "Bench " + std::to_string(id);
    return platform::TcpIrLink(o);
  }
  std::string folder;
  platform::MemoryFileSystem from;
};

Fixture& Shared() {
  // Built on the first call and kept until exit, so repeated benchmark calls don't make the title
  // again.
  static Fixture f;
  return f;
}

void BM_TransferLoopback(benchmark::State& state) {
  Fixture& f = Shared();
  platform::TcpIrLink senderLink = f.Link(1), receiverLink = f.Link(2);
  int64_t moved = 0;
  for (auto _ : state) {
    state.PauseTiming();
    platform::MemoryFileSystem to;
    auto listener = receiverLink.Listen(platform::kReaderServiceName);
    // The 2 is the id given to receiverLink above. The listener must exist first.
    auto client = senderLink.Connect(2, platform::kReaderServiceName);
    auto server = listener->Accept(platform::Wait(5000));
    state.ResumeTiming();
    QuietEvents senderEvents, receiverEvents;
    exchange::TransferLimits limits;
    // The protocol needs both ends running at once. Without std::launch::async the receiver could
    // be deferred until get(), leaving SendTitle with nobody to answer it.
    auto receiving = std::async(std::launch::async, [&] {
      return exchange::ReceiveTitle(*server, to, "\\", receiverEvents, limits);
    });
    const exchange::TransferResult sent = exchange::SendTitle(*client, f.from, "\\Bench.pdb", senderEvents, limits);
    const exchange::TransferResult received = receiving.get();
    if (!sent.IsOk() || !received.IsOk()) state.SkipWithError("the transfer failed");
    moved += received.bytes;
  }
  state.SetBytesProcessed(moved);
}
// Wall time is used because half the work runs on another thread, which this thread's CPU time
// would miss.
BENCHMARK(BM_TransferLoopback)->Unit(benchmark::kMillisecond)->UseRealTime();

// A connected pair of loopback TCP sockets, as the link makes them.
std::pair<int, int> TcpPair() {
  const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  // The port stays zero, so bind picks a free one and getsockname reads it back for connect.
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a);
  ::listen(listener, 1);
  socklen_t len = sizeof a;
  ::getsockname(listener, reinterpret_cast<sockaddr*>(&a), &len);
  const int client = ::socket(AF_INET, SOCK_STREAM, 0);
  ::connect(client, reinterpret_cast<sockaddr*>(&a), sizeof a);
  // The listen queue completes the connection, so one thread can connect first and accept
  // afterwards.
  const int server = ::accept(listener, nullptr, nullptr);
  ::close(listener);
  const int one = 1;
  ::setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  ::setsockopt(server, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  // The caller must close both sockets.
  return {client, server};
}

void BM_TcpCopyLoopback(benchmark::State& state) {
  Fixture& f = Shared();
  int64_t moved = 0;
  for (auto _ : state) {
    state.PauseTiming();
    platform::MemoryFileSystem to;
    const auto [client, server] = TcpPair();
    state.ResumeTiming();
    // The copy is needed because lambdas cannot capture structured bindings before C++20.
    auto receiving = std::async(std::launch::async, [&, server = server] {
      auto file = to.Create("\\Bench.pdb");
      uint8_t buf[4096];
      int64_t got = 0;
      // Ends when recv returns 0, after the sender's shutdown; short reads are written as they
      // come.
      for (ssize_t n; (n = ::recv(server, buf, sizeof buf, 0)) > 0; got += n) file->Write(buf, static_cast<size_t>(n));
      file->Close();
      return got;
    });
    auto file = f.from.OpenRead("\\Bench.pdb");
    uint8_t buf[4096];
    for (size_t n; (n = file->Read(buf, sizeof buf)) > 0;) {
      // A send may take only part: after 3000 of 4096 bytes, the next offers the remaining 1096.
      for (size_t at = 0; at < n;) at += static_cast<size_t>(std::max<ssize_t>(0, ::send(client, buf + at, n - at, 0)));
    }
    ::shutdown(client, SHUT_WR);
    // Must follow the shutdown, or the receiver would wait for more data and get() would not
    // return.
    moved += receiving.get();
    ::close(client);
    ::close(server);
  }
  state.SetBytesProcessed(moved);
}
BENCHMARK(BM_TcpCopyLoopback)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
