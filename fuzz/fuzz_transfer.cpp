// Fuzz target: a hostile sender against the title receiver. The input
// after its first byte is everything the sender puts on the connection,
// which then ends; the first byte picks whether a title of the same name
// waits in the folder (bit 0) and what the user answers when asked to
// overwrite it (bit 1).
//
// Invariants: the receiver ends (no hang) without crashing; nothing
// changes outside the receiving folder; no temporary file stays; a
// transfer that is not ok leaves the folder as it was; one that is ok
// stored exactly the announced size under a plain name in the folder.
#include <cstdint>
#include <string>
#include <vector>

#include "exchange/title_receiver.h"
#include "fuzz/fuzz_check.h"
#include "platform/device_path_match.h"
#include "platform/memory_file_system.h"
#include "platform/memory_ir_link.h"

namespace {

using namespace quorvel;

class Answers : public exchange::ITransferEvents {
 public:
  explicit Answers(bool yes) : yes_(yes) {}
  void Status(const std::string&) override {}
  void Progress(int64_t done, int64_t size) override { CHECK(done >= 0 && done <= size); }
  void Message(const std::string&) override {}
  bool AskYesNo(const std::string&) override { return yes_; }
  bool IsCancelled() override { return false; }

 private:
  bool yes_;
};

std::vector<std::string> Names(platform::MemoryFileSystem& fs, const std::string& pattern) {
  std::vector<std::string> names;
  for (const platform::FindData& f : fs.FindFiles(pattern)) names.push_back(f.name);
  return names;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // More than the link holds in its buffers would need a second thread.
  if (size == 0 || size > 48 * 1024) return 0;
  const bool existing = data[0] & 1;
  const std::vector<uint8_t> old = {'o', 'l', 'd'};
  platform::MemoryFileSystem fs;
  fs.AddFile("\\outside\\keep.pdb", old);
  fs.CreateDirectory("\\Titles");
  if (existing) fs.AddFile("\\Titles\\x.pdb", old);

  platform::MemoryIrSpace space;
  auto senderLink = space.Join(1, "S");
  auto receiverLink = space.Join(2, "R");
  auto listener = receiverLink->Listen(platform::kReaderServiceName);
  auto sender = senderLink->Connect(2, platform::kReaderServiceName);
  auto receiver = listener->Accept(platform::Wait(1000));
  CHECK(receiver != nullptr);
  size_t at = 1;
  while (at < size) at += sender->Send(data + at, size - at, platform::Wait(1000));
  sender->ShutdownSend();

  Answers answers((data[0] & 2) != 0);
  exchange::TransferLimits limits;
  limits.slice = platform::Wait(1);
  limits.idle = platform::Wait(1000);
  const exchange::TransferResult r = exchange::ReceiveTitle(*receiver, fs, "\\Titles", answers, limits);

  CHECK(r.outcome != exchange::TransferOutcome::kTimeout && r.outcome != exchange::TransferOutcome::kCancelled);
  CHECK(platform::ReadWholeFile(fs, "\\outside\\keep.pdb") == old);
  CHECK(Names(fs, "\\*").size() == 2);
  CHECK(Names(fs, "\\outside\\*").size() == 1);
  const std::vector<std::string> stored = Names(fs, "\\Titles\\*");
  if (!r.IsOk()) {
    CHECK(stored.size() == (existing ? 1u : 0u));
    if (existing) CHECK(platform::ReadWholeFile(fs, "\\Titles\\x.pdb") == old);
    return 0;
  }
  CHECK(r.bytes == r.size);
  CHECK(r.file == "\\Titles\\" + r.name);
  CHECK(r.name.find('\\') == std::string::npos && r.name.find('/') == std::string::npos);
  CHECK(platform::ReadWholeFile(fs, r.file).size() == static_cast<size_t>(r.size));
  const bool sameName = platform::FoldName(r.name) == platform::FoldName("x.pdb");
  CHECK(stored.size() == (existing && !sameName ? 2u : 1u));
  if (existing && !sameName) CHECK(platform::ReadWholeFile(fs, "\\Titles\\x.pdb") == old);
  return 0;
}
