// The title transfer between our own sender and receiver, and each of them
// against a peer written out byte by byte in the test.
#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "exchange/ack_channel.h"
#include "exchange/title_receiver.h"
#include "exchange/title_sender.h"
#include "exchange/transfer_run.h"
#include "platform/memory_file_system.h"
#include "tests/exchange/transfer_fixture.h"

namespace quorvel::exchange {
namespace {

using namespace testing;
using platform::MemoryFileSystem;

TransferLimits Quick() {
  TransferLimits limits;
  limits.idle = platform::Wait(300);
  limits.slice = platform::Wait(20);
  return limits;
}

struct RoundTrip {
  TransferResult sent, received;
  RecordingEvents senderEvents, receiverEvents;
};

// Sends \My Documents\Atlas.pdb holding bytes from one memory device into
// folder on another.
void Transfer(const Bytes& bytes, MemoryFileSystem& to, const std::string& folder, RoundTrip& run) {
  MemoryFileSystem from;
  from.CreateDirectory("\\My Documents");
  from.AddFile("\\My Documents\\Atlas.pdb", bytes);
  LinkedPair pair;
  auto receiving = std::async(std::launch::async, [&] {
    return ReceiveTitle(pair.receiver(), to, folder, run.receiverEvents, Quick());
  });
  run.sent = SendTitle(pair.sender(), from, "\\My Documents\\Atlas.pdb", run.senderEvents, Quick());
  run.received = receiving.get();
}

TEST(TitleTransfer, EverySizeArrivesWholeInTheChosenFolder) {
  struct Case {
    size_t size;
    int64_t blocks;
  };
  const Case cases[] = {{0, 1}, {1, 1}, {4093, 1}, {4094, 1}, {4095, 2}, {5000, 2}, {8188, 2}, {3 * 4094 + 7, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    MemoryFileSystem to;
    to.CreateDirectory("\\Storage Card");
    RoundTrip run;
    const Bytes bytes = Pattern(c.size);
    Transfer(bytes, to, "\\Storage Card\\", run);
    EXPECT_EQ(run.sent.outcome, TransferOutcome::kOk) << run.senderEvents.messages.size();
    ASSERT_EQ(run.received.outcome, TransferOutcome::kOk);
    EXPECT_EQ(run.received.file, "\\Storage Card\\Atlas.pdb");
    EXPECT_EQ(platform::ReadWholeFile(to, "\\Storage Card\\Atlas.pdb"), bytes);
    EXPECT_EQ(to.FindFiles("\\Storage Card\\*").size(), 1u);  // no temporary file left
    EXPECT_EQ(run.sent.blocks, c.blocks);
    EXPECT_EQ(run.received.blocks, c.blocks);
    EXPECT_EQ(run.received.bytes, static_cast<int64_t>(c.size));
    EXPECT_EQ(run.receiverEvents.progress.front(), std::make_pair(int64_t{0}, static_cast<int64_t>(c.size)));
    EXPECT_EQ(run.receiverEvents.progress.back().first, static_cast<int64_t>(c.size));
    EXPECT_TRUE(run.senderEvents.messages.empty());
    EXPECT_TRUE(run.receiverEvents.messages.empty());
  }
}

TEST(TitleTransfer, AnExistingTitleIsReplacedOnlyOnYes) {
  for (const bool yes : {false, true}) {
    SCOPED_TRACE(yes);
    MemoryFileSystem to;
    to.CreateDirectory("\\My Documents");
    const Bytes old = Pattern(100, 1);
    to.AddFile("\\My Documents\\atlas.PDB", old);
    RoundTrip run;
    run.receiverEvents.answers = {yes};
    const Bytes bytes = Pattern(9000);
    Transfer(bytes, to, "\\My Documents", run);
    EXPECT_EQ(run.receiverEvents.questions, std::vector<std::string>{kOverwriteQuestionText});
    if (yes) {
      EXPECT_EQ(run.received.outcome, TransferOutcome::kOk);
      EXPECT_EQ(platform::ReadWholeFile(to, "\\My Documents\\Atlas.pdb"), bytes);
    } else {
      EXPECT_EQ(run.received.outcome, TransferOutcome::kRejected);
      EXPECT_EQ(run.sent.outcome, TransferOutcome::kRejected);
      EXPECT_EQ(run.senderEvents.messages, std::vector<std::string>{kTitleRejectedText});
      EXPECT_EQ(platform::ReadWholeFile(to, "\\My Documents\\Atlas.pdb"), old);
    }
    EXPECT_EQ(to.FindFiles("\\My Documents\\*").size(), 1u);
  }
}

TEST(TitleTransfer, AReceiverThatCannotCreateTheTitleRejectsIt) {
  MemoryFileSystem to;  // the folder does not exist
  RoundTrip run;
  Transfer(Pattern(10), to, "\\Missing", run);
  EXPECT_EQ(run.received.outcome, TransferOutcome::kRejected);
  EXPECT_EQ(run.receiverEvents.messages, std::vector<std::string>{kCannotCreateTitleText});
  EXPECT_EQ(run.sent.outcome, TransferOutcome::kRejected);
  EXPECT_EQ(run.senderEvents.messages, std::vector<std::string>{kTitleRejectedText});
}

// --- the sender against a receiver written out in the test ---

TEST(TitleSender, PutsTheNameSizeAndBlocksOnTheWireAndReadsOneAckBehind) {
  const Bytes bytes = Pattern(5000);
  MemoryFileSystem from;
  from.AddFile("\\Atlas.pdb", bytes);
  LinkedPair pair;
  RecordingEvents events;
  auto sending = std::async(std::launch::async, [&] {
    return SendTitle(pair.sender(), from, "\\Atlas.pdb", events, Quick());
  });
  platform::IIrConnection& r = pair.receiver();
  const Bytes name = WireName(u"\\Atlas.pdb");
  Bytes got(name.size());
  // The name, then nothing until it is acknowledged.
  size_t at = 0;
  while (at < got.size()) at += r.Receive(got.data() + at, got.size() - at, platform::Wait(1000)).value_or(0);
  EXPECT_EQ(got, (Bytes{0xFF, 0xFE, 0xFF, 10, '\\', 0, 'A', 0, 't', 0, 'l', 0, 'a', 0, 's', 0, '.', 0, 'p', 0, 'd', 0,
                    'b', 0}));
  SendAll(r, {'x', 'A'});  // a stray byte before the acknowledgement is skipped
  Bytes size(4);
  at = 0;
  while (at < 4) at += r.Receive(size.data() + at, 4 - at, platform::Wait(1000)).value_or(0);
  EXPECT_EQ(size, WireSize(5000));
  SendAll(r, {'A'});
  SendAll(r, {'A'});  // for block 1, read after block 2 has gone
  const Bytes blocks = Drain(r);
  EXPECT_EQ(blocks, Concat({WireBlock(4094, bytes, 0), WireBlock(906, bytes, 4094)}));
  const TransferResult result = sending.get();
  EXPECT_EQ(result.outcome, TransferOutcome::kOk);
  EXPECT_EQ(result.blocks, 2);
  EXPECT_EQ(events.statuses, (std::vector<std::string>{kSendingNameStatusText, kSendingStatusText}));
}

TEST(TitleSender, HostileOrFailingReceiversEndTheTransfer) {
  struct Case {
    const char* what;
    Bytes answers;      // what the receiver sends once the name arrived
    bool closeAfter;    // then it closes its end
    TransferOutcome outcome;
    std::vector<std::string> messages;
  };
  const Case cases[] = {
      {"refuses the name", {'N'}, false, TransferOutcome::kRejected, {kTitleRejectedText}},
      {"refuses the size", {'A', 'N'}, false, TransferOutcome::kRejected, {kTitleRejectedText}},
      {"stops between blocks", {'A', 'A', 'N'}, false, TransferOutcome::kCancelled, {}},
      {"answers junk forever", Bytes(3 * kMaxStrayAckBytes, 'x'), false, TransferOutcome::kBroken, {}},
      {"never answers", {}, false, TransferOutcome::kTimeout, {}},
      {"closes after the name", {'A'}, true, TransferOutcome::kBroken, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryFileSystem from;
    from.AddFile("\\Atlas.pdb", Pattern(20000));
    LinkedPair pair;
    RecordingEvents events;
    auto sending = std::async(std::launch::async, [&] {
      return SendTitle(pair.sender(), from, "\\Atlas.pdb", events, Quick());
    });
    SendAll(pair.receiver(), c.answers);
    if (c.closeAfter) {
      Drain(pair.receiver(), platform::Wait(50));
      pair.receiverEnd.reset();
    }
    const TransferResult result = sending.get();
    EXPECT_EQ(result.outcome, c.outcome);
    EXPECT_EQ(events.messages, c.messages);
  }
}

TEST(TitleSender, ATitleThatCannotBeOpenedIsReported) {
  MemoryFileSystem from;
  LinkedPair pair;
  RecordingEvents events;
  SendAll(pair.receiver(), {'A'});
  const TransferResult result = SendTitle(pair.sender(), from, "\\Gone.pdb", events, Quick());
  EXPECT_EQ(result.outcome, TransferOutcome::kFailed);
  EXPECT_EQ(events.messages, std::vector<std::string>{kCannotOpenTitleText});
}

// --- the receiver against hostile senders ---

struct HostileCase {
  const char* what;
  Bytes wire;
  bool close;  // the sender closes after the bytes; otherwise it goes quiet
  TransferOutcome outcome;
};

TEST(TitleReceiver, HostileSendersNeverWriteOutsideTheFolderNorTouchTheTitleThere) {
  const Bytes data = Pattern(6000);
  const Bytes head = Concat({WireName(u"\\My Documents\\Atlas.pdb"), WireSize(6000)});
  const HostileCase cases[] = {
      {"a path that climbs out", Concat({WireName(u"..\\..\\..\\outside\\..\\.."), WireSize(1), WireBlock(1, data)}),
       true, TransferOutcome::kRefused},
      {"slashes", Concat({WireName(u"a/../../b.pdb"), WireSize(1), WireBlock(1, data)}), true,
       TransferOutcome::kRefused},
      {"a drive", Concat({WireName(u"C:evil.pdb"), WireSize(1)}), true, TransferOutcome::kRefused},
      {"a control character", Concat({WireName(u"a\tb.pdb")}), true, TransferOutcome::kRefused},
      {"an empty name", Concat({WireName(u"\\My Documents\\")}), true, TransferOutcome::kRefused},
      {"dot dot", Concat({WireName(u"\\..")}), true, TransferOutcome::kRefused},
      {"a name too long for a file", Concat({WireName(std::u16string(300, u'a'))}), true,
       TransferOutcome::kRefused},
      {"a name length of 2^31", {0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x80}, false,
       TransferOutcome::kRefused},
      {"a negative size", Concat({WireName(u"x.pdb"), WireSize(-5), WireBlock(0)}), true, TransferOutcome::kRefused},
      {"a block count over 4094", Concat({head, WireBlock(4095, data)}), true, TransferOutcome::kRefused},
      {"a huge block count", Concat({head, WireBlock(0xFFFF, data)}), true, TransferOutcome::kRefused},
      {"more data than announced", Concat({WireName(u"x.pdb"), WireSize(10), WireBlock(11, data)}), true,
       TransferOutcome::kRefused},
      {"less data than announced", Concat({head, WireBlock(4094, data), WireBlock(5, data, 4094)}), true,
       TransferOutcome::kRefused},
      {"closing mid-block", Concat({head, WireBlock(4094, data), Bytes(100, 1)}), true, TransferOutcome::kBroken},
      {"closing after the name", WireName(u"x.pdb"), true, TransferOutcome::kBroken},
      {"going quiet mid-block", Concat({head, Bytes(2000, 1)}), false, TransferOutcome::kTimeout},
  };
  for (const HostileCase& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryFileSystem to;
    to.CreateDirectory("\\My Documents");
    to.CreateDirectory("\\outside");
    const Bytes old = Pattern(50, 3);
    to.AddFile("\\My Documents\\Atlas.pdb", old);
    LinkedPair pair;
    RecordingEvents events;
    events.answers = {true, true};
    auto receiving = std::async(std::launch::async, [&] {
      return ReceiveTitle(pair.receiver(), to, "\\My Documents", events, Quick());
    });
    SendAll(pair.sender(), c.wire);
    if (c.close) pair.senderEnd->ShutdownSend();
    const TransferResult result = receiving.get();
    EXPECT_EQ(result.outcome, c.outcome);
    EXPECT_EQ(platform::ReadWholeFile(to, "\\My Documents\\Atlas.pdb"), old);
    EXPECT_EQ(to.FindFiles("\\My Documents\\*").size(), 1u);
    EXPECT_TRUE(to.FindFiles("\\outside\\*").empty());
    EXPECT_EQ(to.FindFiles("\\*").size(), 2u);
  }
}

TEST(TitleReceiver, ASenderPathIsReducedToItsFileName) {
  MemoryFileSystem to;
  to.CreateDirectory("\\Storage Card");
  LinkedPair pair;
  RecordingEvents events;
  auto receiving = std::async(std::launch::async, [&] {
    return ReceiveTitle(pair.receiver(), to, "\\Storage Card", events, Quick());
  });
  // The 8-bit form of the name is accepted too.
  SendAll(pair.sender(), Concat({{15}, Bytes{'.', '.', '\\', '\\', 'x', '\\', 'A', 't', 'l', 'a', 's', '.', 'p', 'd', 'b'},
                                 WireSize(3), WireBlock(3, {1, 2, 3})}));
  const TransferResult result = receiving.get();
  ASSERT_EQ(result.outcome, TransferOutcome::kOk);
  EXPECT_EQ(result.file, "\\Storage Card\\Atlas.pdb");
  EXPECT_EQ(platform::ReadWholeFile(to, "\\Storage Card\\Atlas.pdb"), (Bytes{1, 2, 3}));
  EXPECT_EQ(Drain(pair.sender()), (Bytes{'A', 'A'}));  // no acknowledgement after a short block
}

TEST(TitleReceiver, ACancelBetweenBlocksIsAnsweredAndLeavesNothing) {
  MemoryFileSystem to;
  LinkedPair pair;
  RecordingEvents events;
  auto receiving = std::async(std::launch::async, [&] {
    return ReceiveTitle(pair.receiver(), to, "\\", events, Quick());
  });
  const Bytes data = Pattern(10000);
  SendAll(pair.sender(), Concat({WireName(u"Atlas.pdb"), WireSize(10000), WireBlock(4094, data)}));
  Bytes acks;
  while (acks.size() < 3) {
    uint8_t b = 0;
    if (pair.sender().Receive(&b, 1, platform::Wait(1000)).value_or(0) == 1) acks.push_back(b);
  }
  EXPECT_EQ(acks, (Bytes{'A', 'A', 'A'}));
  events.cancelled = true;
  SendAll(pair.sender(), WireBlock(4094, data, 4094));
  EXPECT_EQ(receiving.get().outcome, TransferOutcome::kCancelled);
  EXPECT_EQ(Drain(pair.sender()), Bytes{'N'});
  EXPECT_TRUE(to.FindFiles("\\*").empty());
}

// --- finding the other device ---

TEST(TransferRun, SendingFindsTheFirstDeviceOrReportsWhyNot) {
  platform::MemoryIrSpace space;
  auto me = space.Join(1, "Me");
  MemoryFileSystem fs;
  fs.AddFile("\\Atlas.pdb", Pattern(10));
  RecordingEvents alone;
  EXPECT_EQ(RunSendTitle(*me, fs, "\\Atlas.pdb", alone, Quick()).outcome, TransferOutcome::kFailed);
  EXPECT_EQ(alone.messages, std::vector<std::string>{kNoDevicesText});

  auto other = space.Join(2, "Other");
  auto otherService = other->Listen("OtherService");  // in range, but without the reader's service
  RecordingEvents refused;
  EXPECT_EQ(RunSendTitle(*me, fs, "\\Atlas.pdb", refused, Quick()).outcome, TransferOutcome::kRefused);
  EXPECT_EQ(refused.messages, std::vector<std::string>{"The attempt to connect was rejected."});

  MemoryFileSystem to;
  RecordingEvents receiverEvents, senderEvents;
  auto receiving = std::async(std::launch::async, [&] {
    return RunReceiveTitle(*other, to, "\\", receiverEvents, Quick());
  });
  TransferResult sent;
  for (int i = 0; i < 200; ++i) {  // until the receiver listens
    RecordingEvents attempt;
    sent = RunSendTitle(*me, fs, "\\Atlas.pdb", attempt, Quick());
    if (sent.outcome != TransferOutcome::kRefused) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_EQ(sent.outcome, TransferOutcome::kOk);
  EXPECT_EQ(receiving.get().outcome, TransferOutcome::kOk);
  EXPECT_EQ(receiverEvents.statuses.front(), kWaitingStatusText);
  EXPECT_EQ(platform::ReadWholeFile(to, "\\Atlas.pdb"), Pattern(10));
}

TEST(TransferRun, AReceiverWaitingForASenderStopsOnCancelOrTimeOut) {
  platform::MemoryIrSpace space;
  auto me = space.Join(1, "Me");
  MemoryFileSystem to;
  TransferLimits limits = Quick();
  limits.accept = platform::Wait(100);
  RecordingEvents waited;
  EXPECT_EQ(RunReceiveTitle(*me, to, "\\", waited, limits).outcome, TransferOutcome::kTimeout);
  RecordingEvents cancelled;
  cancelled.cancelled = true;
  EXPECT_EQ(RunReceiveTitle(*me, to, "\\", cancelled, Quick()).outcome, TransferOutcome::kCancelled);
}

}  // namespace
}  // namespace quorvel::exchange
