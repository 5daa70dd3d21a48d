// The title transfer between our own sender and receiver, and each of them
// against a peer written out byte by byte in the test.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <netinet/in.h>
#include <unistd.h>

#include <filesystem>
#include <future>
#include <thread>

#include "exchange/ack_channel.h"
#include "exchange/title_receiver.h"
#include "exchange/title_sender.h"
#include "exchange/transfer_model.h"
#include "exchange/transfer_run.h"
#include "platform/ir_discovery.h"
#include "platform/memory_file_system.h"
#include "platform/tcp_ir_link.h"
#include "tests/exchange/transfer_fixture.h"
#include "tests/platform/temp_dir.h"

namespace quorvel::exchange {
namespace {

using namespace testing;
using platform::MemoryFileSystem;

// Runs title transfers between the real sender and receiver, and runs each alone against bytes
// written by the test. A name, a four-byte size and blocks of at most 4094 bytes go one way;
// single-byte answers, A to go on and N to stop, come back. Because each end waits for the other,
// one usually runs in std::async, and its future is collected before its results are checked. The
// later tests add device discovery, user decisions and competing peers. Quick keeps the idle limit
// short so that a silent peer ends a test soon.
TransferLimits Quick() {
  TransferLimits limits;
  limits.idle = platform::Wait(300);
  limits.slice = platform::Wait(20);
  return limits;
}

// Keeps both ends' results and events together, so a test can set the receiver's answers before
// the transfer and inspect either side afterwards.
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
  // The receiver needs its own thread because SendTitle blocks until its name and size are
  // answered.
  auto receiving = std::async(std::launch::async, [&] {
    return ReceiveTitle(pair.receiver(), to, folder, run.receiverEvents, Quick());
  });
  run.sent = SendTitle(pair.sender(), from, "\\My Documents\\Atlas.pdb", run.senderEvents, Quick());
  // Waiting here also keeps the link and the captured references alive until the receiver has
  // finished with them.
  run.received = receiving.get();
}

TEST(TitleTransfer, EverySizeArrivesWholeInTheChosenFolder) {
  struct Case {
    size_t size;
    int64_t blocks;
  };
  // Sizes around the 4094-byte limit: 4094 fits one block and 4095 needs two. An empty title still
  // sends one empty block, while an exact multiple such as 8188 takes two blocks with no empty one
  // after them.
  const Case cases[] = {{0, 1}, {1, 1}, {4093, 1}, {4094, 1}, {4095, 2}, {5000, 2}, {8188, 2}, {3 * 4094 + 7, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    MemoryFileSystem to;
    to.CreateDirectory("\\Storage Card");
    RoundTrip run;
    const Bytes bytes = Pattern(c.size);
    // The folder is given with a trailing backslash; the resulting path must still contain just
    // one.
    Transfer(bytes, to, "\\Storage Card\\", run);
    EXPECT_EQ(run.sent.outcome, TransferOutcome::kOk) << run.senderEvents.messages.size();
    ASSERT_EQ(run.received.outcome, TransferOutcome::kOk);
    EXPECT_EQ(run.received.file, "\\Storage Card\\Atlas.pdb");
    EXPECT_EQ(platform::ReadWholeFile(to, "\\Storage Card\\Atlas.pdb"), bytes);
    EXPECT_EQ(to.FindFiles("\\Storage Card\\*").size(), 1u);  // no temporary file left
    EXPECT_EQ(run.sent.blocks, c.blocks);
    EXPECT_EQ(run.received.blocks, c.blocks);
    EXPECT_EQ(run.received.bytes, static_cast<int64_t>(c.size));
    // The first progress report comes at zero bytes with the announced total, and the last one
    // stands at the full size. For an empty title both are zero.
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
    // The stored name differs in case from the incoming one, so the question appears only if names
    // are matched without regard to case. The single file counted at the end shows that no second
    // spelling was added beside it.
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
      // The user's no reaches the sender as a rejection, which it reports with its own message.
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
  // Both ends end as rejected but tell their users different things: the receiver names the failed
  // creation, the sender only that the title was turned down.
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
  // After the three lead bytes comes the character count, 10 for \Atlas.pdb, then two bytes per
  // character with the low byte first: 4 + 20 = 24 bytes in all.
  EXPECT_EQ(got, (Bytes{0xFF, 0xFE, 0xFF, 10, '\\', 0, 'A', 0, 't', 0, 'l', 0, 'a', 0, 's', 0, '.', 0, 'p', 0, 'd', 0,
                    'b', 0}));
  SendAll(r, {'x', 'A'});  // a stray byte before the acknowledgement is skipped
  Bytes size(4);
  at = 0;
  while (at < 4) at += r.Receive(size.data() + at, 4 - at, platform::Wait(1000)).value_or(0);
  EXPECT_EQ(size, WireSize(5000));
  // This answers the size and lets the blocks start.
  SendAll(r, {'A'});
  // One answer is enough for two blocks: the last block is not acknowledged, so a sender that
  // waited for a second answer would time out here.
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
  // The answers are taken in order, for the name, the size and then each block, so the meaning of
  // N depends on its place. As first or second answer it rejects the title, with a message; after
  // a block it is a cancel, without one. A close is judged the same way: before any answer it
  // means a busy device, after one a broken transfer. Stray bytes are skipped only up to a limit,
  // so endless junk ends as broken.
  const Case cases[] = {
      {"refuses the name", {'N'}, false, TransferOutcome::kRejected, {kTitleRejectedText}},
      {"refuses the size", {'A', 'N'}, false, TransferOutcome::kRejected, {kTitleRejectedText}},
      {"stops between blocks", {'A', 'A', 'N'}, false, TransferOutcome::kCancelled, {}},
      {"answers junk forever", Bytes(3 * kMaxStrayAckBytes, 'x'), false, TransferOutcome::kBroken, {}},
      {"goes quiet after the name", {'A'}, false, TransferOutcome::kTimeout, {}},
      {"closes after the name", {'A'}, true, TransferOutcome::kBroken, {}},
      {"closes before it answered", {}, true, TransferOutcome::kBusy, {kDeviceBusyText}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryFileSystem from;
    // 20000 bytes need five blocks, so the sender still has data to send when the third answer
    // stops it.
    from.AddFile("\\Atlas.pdb", Pattern(20000));
    LinkedPair pair;
    RecordingEvents events;
    auto sending = std::async(std::launch::async, [&] {
      return SendTitle(pair.sender(), from, "\\Atlas.pdb", events, Quick());
    });
    SendAll(pair.receiver(), c.answers);
    if (c.closeAfter) {
      // Reading for a while first gives the sender time to put its bytes on the wire before the
      // connection goes away.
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
  // The answer is queued before the call, so this test needs no second thread.
  SendAll(pair.receiver(), {'A'});
  const TransferResult result = SendTitle(pair.sender(), from, "\\Gone.pdb", events, Quick());
  EXPECT_EQ(result.outcome, TransferOutcome::kFailed);
  EXPECT_EQ(events.messages, std::vector<std::string>{kCannotOpenTitleText});
}

// --- the receiver against hostile senders ---

struct HostileCase {
  const char* what;
  // Raw bytes, so a case can hold counts and lengths that contradict the data after them.
  Bytes wire;
  bool close;  // the sender closes after the bytes; otherwise it goes quiet
  TransferOutcome outcome;
};

TEST(TitleReceiver, HostileSendersNeverWriteOutsideTheFolderNorTouchTheTitleThere) {
  const Bytes data = Pattern(6000);
  // A valid name and size, so the cases built on it get as far as the blocks before they go wrong.
  const Bytes head = Concat({WireName(u"\\My Documents\\Atlas.pdb"), WireSize(6000)});
  // Each fault has its own expected ending. Bad names, sizes and counts are refused, a close in
  // the middle is broken, and silence runs into the idle limit. The length of 2^31 is written with
  // the one-byte and two-byte counts at their maximum, followed by four bytes, low byte first.
  // That sender stays connected, yet the result is a refusal and not a timeout, so the length
  // alone must be enough to refuse. In the case with too little data, 4094 + 5 = 4099 bytes end on
  // a short block, below the 6000 announced.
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
    // The user says yes to overwriting, so the old title can survive only because the reception
    // failed, not because of a no.
    events.answers = {true, true};
    auto receiving = std::async(std::launch::async, [&] {
      return ReceiveTitle(pair.receiver(), to, "\\My Documents", events, Quick());
    });
    SendAll(pair.sender(), c.wire);
    // Shutting the sending side lets the receiver see the end of the data; without it the same
    // missing bytes look like a quiet sender.
    if (c.close) pair.senderEnd->ShutdownSend();
    const TransferResult result = receiving.get();
    EXPECT_EQ(result.outcome, c.outcome);
    EXPECT_EQ(platform::ReadWholeFile(to, "\\My Documents\\Atlas.pdb"), old);
    EXPECT_EQ(to.FindFiles("\\My Documents\\*").size(), 1u);
    EXPECT_TRUE(to.FindFiles("\\outside\\*").empty());
    // The root must still hold just the two folders; a file that had climbed out of the chosen one
    // would show up here.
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
  // Three answers, for the name, the size and the first block, prove that the receiver is past
  // block 1. Setting the cancel earlier could stop it at another stage and change the outcome.
  while (acks.size() < 3) {
    uint8_t b = 0;
    if (pair.sender().Receive(&b, 1, platform::Wait(1000)).value_or(0) == 1) acks.push_back(b);
  }
  EXPECT_EQ(acks, (Bytes{'A', 'A', 'A'}));
  events.cancelled = true;
  // This full block still leaves 1812 of the 10000 bytes to come, so the cancel falls in the
  // middle of the transfer.
  SendAll(pair.sender(), WireBlock(4094, data, 4094));
  EXPECT_EQ(receiving.get().outcome, TransferOutcome::kCancelled);
  // The block is answered with N instead of A, which our sender reads as a cancel.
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
  // With nobody in range the send fails before any connection, and the user is told that no
  // devices were found.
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
  // The receiving thread may not be listening yet, and until it is the attempt is refused as
  // above. Only that outcome is retried, up to 200 times with 5 ms pauses, about one second; any
  // other result ends the loop and is checked below. Each try has its own events, so refusals
  // leave no messages behind.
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
  // Waiting for a sender to appear has a limit of its own, apart from the idle limit during a
  // transfer.
  limits.accept = platform::Wait(100);
  RecordingEvents waited;
  EXPECT_EQ(RunReceiveTitle(*me, to, "\\", waited, limits).outcome, TransferOutcome::kTimeout);
  RecordingEvents cancelled;
  // The cancel is set before the call, so the wait must notice it without any sender arriving.
  cancelled.cancelled = true;
  EXPECT_EQ(RunReceiveTitle(*me, to, "\\", cancelled, Quick()).outcome, TransferOutcome::kCancelled);
}

// --- waits a person's answer holds up ---

TEST(TitleTransfer, TheSenderWaitsAsLongAsTheReceiversUserDecides) {
  TestClock clock;
  TransferLimits limits;  // the real idle limit, on the test's clock
  limits.slice = platform::Wait(5);
  limits.clock = clock.Function();
  MemoryFileSystem from, to;
  from.AddFile("\\Atlas.pdb", Pattern(9000));
  // The title already exists at the receiver, which is what makes it stop and ask.
  to.AddFile("\\Atlas.pdb", Pattern(10, 1));
  LinkedPair pair;
  RecordingEvents senderEvents, receiverEvents;
  receiverEvents.answers = {true};
  receiverEvents.whileDeciding = [&] {
    // Both ends share this clock, so a sender that charged the user's thinking time to its idle
    // limit would find 45 seconds gone at once. The pause that follows is real time, so the
    // sender's thread gets to run while the clock stands ahead.
    clock.Advance(std::chrono::seconds(45));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));  // slices for the sender to look at the clock
  };
  auto receiving = std::async(std::launch::async, [&] {
    return ReceiveTitle(pair.receiver(), to, "\\", receiverEvents, limits);
  });
  EXPECT_EQ(SendTitle(pair.sender(), from, "\\Atlas.pdb", senderEvents, limits).outcome, TransferOutcome::kOk);
  EXPECT_EQ(receiving.get().outcome, TransferOutcome::kOk);
  EXPECT_EQ(platform::ReadWholeFile(to, "\\Atlas.pdb"), Pattern(9000));
}

TEST(TitleSender, CancelEndsTheWaitForTheNamesAnswerAtOnce) {
  TestClock clock;
  TransferLimits limits = Quick();
  limits.clock = clock.Function();
  MemoryFileSystem from;
  from.AddFile("\\Atlas.pdb", Pattern(10));
  LinkedPair pair;
  RecordingEvents events;
  auto sending = std::async(std::launch::async, [&] {
    return SendTitle(pair.sender(), from, "\\Atlas.pdb", events, limits);
  });
  Drain(pair.receiver(), platform::Wait(50));  // the name arrived; no answer comes
  // An hour passes on the test's clock and the sender must still be waiting: the idle limit does
  // not apply before the name is answered. It does apply afterwards, as the receiver that goes
  // quiet after accepting the name shows.
  clock.Advance(std::chrono::seconds(3600));
  EXPECT_EQ(sending.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout);  // still waiting
  events.cancelled = true;
  // Cancelling is the only way out of this wait here, so a sender that missed it would hang the
  // test at this line.
  EXPECT_EQ(sending.get().outcome, TransferOutcome::kCancelled);
  EXPECT_TRUE(events.messages.empty());
}

TEST(TransferResultText, ARealTimeOutSaysSo) {
  TransferResult r;
  r.outcome = TransferOutcome::kTimeout;
  // The connected flag separates a peer that fell silent during a transfer from a wait in which
  // nobody came. Only the first is worded as a peer that stopped answering; a broken connection
  // gets the general text even when connected.
  r.connected = true;
  EXPECT_STREQ(TransferFailureText(r), kStoppedAnsweringText);
  r.connected = false;  // no sender came in time
  EXPECT_STREQ(TransferFailureText(r), kTransferErrorText);
  r.outcome = TransferOutcome::kBroken;
  r.connected = true;
  EXPECT_STREQ(TransferFailureText(r), kTransferErrorText);
}

// --- more than one sender, more than one receiver ---

TEST(TransferRun, ASecondSenderIsToldTheReceiverIsBusy) {
  platform::MemoryIrSpace space;
  auto receiverLink = space.Join(1, "Receiver");
  auto first = space.Join(2, "First");
  auto second = space.Join(3, "Second");
  MemoryFileSystem to, from;
  from.AddFile("\\Atlas.pdb", Pattern(10));
  RecordingEvents receiverEvents;
  auto receiving = std::async(std::launch::async, [&] {
    return RunReceiveTitle(*receiverLink, to, "\\", receiverEvents, Quick());
  });
  std::unique_ptr<platform::IIrConnection> held;
  for (int i = 0; i < 400 && !held; ++i) {
    // Connecting throws until the receiver listens, so it is retried for about two seconds, 400
    // times 5 ms.
    try {
      held = first->Connect(1, platform::kReaderServiceName);
    } catch (const platform::SocketError&) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  ASSERT_NE(held, nullptr);
  // Sending a name and reading one answer proves that the receiver has taken this connection and
  // is inside a reception. Without that step the second sender might be served first.
  SendAll(*held, WireName(u"\\Held.pdb"));
  uint8_t ack = 0;
  ASSERT_EQ(held->Receive(&ack, 1, platform::Wait(2000)), std::optional<size_t>(1));  // accepted, now busy

  RecordingEvents secondEvents;
  const TransferResult refused = RunSendTitle(*second, from, "\\Atlas.pdb", secondEvents, Quick());
  EXPECT_EQ(refused.outcome, TransferOutcome::kBusy);
  EXPECT_EQ(secondEvents.messages, std::vector<std::string>{kDeviceBusyText});
  // Dropping the held connection after its name was accepted ends the reception as broken, and
  // nothing may be left in the folder.
  held.reset();
  EXPECT_EQ(receiving.get().outcome, TransferOutcome::kBroken);
  EXPECT_TRUE(to.FindFiles("\\*").empty());
}

TEST(TransferRun, WithSeveralDevicesTheUserChoosesOne) {
  platform::MemoryIrSpace space;
  auto me = space.Join(1, "Me");
  auto near = space.Join(2, "Near");
  auto far = space.Join(3, "Far");
  MemoryFileSystem from, to;
  from.AddFile("\\Atlas.pdb", Pattern(10));
  auto nearOffer = near->Listen(platform::kReaderServiceName);
  auto farOffer = far->Listen(platform::kReaderServiceName);

  RecordingEvents changedMind;
  // No choice stands for a user who closes the device list, which ends the send as a cancel.
  changedMind.choice = std::nullopt;
  EXPECT_EQ(RunSendTitle(*me, from, "\\Atlas.pdb", changedMind, Quick()).outcome, TransferOutcome::kCancelled);
  ASSERT_EQ(changedMind.offered.size(), 1u);
  EXPECT_EQ(changedMind.offered[0].size(), 2u);
  // Neither device may have been contacted, so both waits for a connection come back empty.
  EXPECT_EQ(nearOffer->Accept(platform::Wait(10)), nullptr);
  EXPECT_EQ(farOffer->Accept(platform::Wait(10)), nullptr);

  // The test's own offer on Far is withdrawn so that the receiver started next can listen there
  // itself. Near keeps listening and stays in the list.
  farOffer.reset();
  RecordingEvents receiverEvents;
  auto receiving = std::async(std::launch::async, [&] {
    return RunReceiveTitle(*far, to, "\\", receiverEvents, Quick());
  });
  // Both devices must be visible before sending, or the list offered to the user would lack Far
  // and index 1 would pick nothing.
  for (int i = 0; i < 400 && me->EnumerateDevices().size() < 2; ++i) {  // until Far listens again
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  RecordingEvents chose;
  // The choice is an index from zero, so 1 is the second device offered, Far.
  chose.choice = 1;
  const TransferResult sent = RunSendTitle(*me, from, "\\Atlas.pdb", chose, Quick());
  ASSERT_EQ(chose.offered.size(), 1u);
  EXPECT_EQ(sent.outcome, TransferOutcome::kOk);
  EXPECT_EQ(chose.offered[0][1].name, "Far");
  EXPECT_EQ(receiving.get().outcome, TransferOutcome::kOk);
  // Near was listening the whole time but must not have received a connection.
  EXPECT_EQ(nearOffer->Accept(platform::Wait(10)), nullptr);
}

// A receiver killed with -9 leaves its announcement, the oldest one: the
// sender passes over it to the receiver that waits, and removes it.
TEST(TransferRun, AStaleAnnouncementNeverBlocksASend) {
  platform::testing::TempDir dir;
  // The links share one discovery folder and differ by id, which is how they find each other and
  // why device 2 announces itself in 2.json.
  const auto linkOf = [&](uint32_t id) {
    platform::TcpIrLinkOptions o;
    o.discoveryFolder = dir / "ir";
    o.deviceId = id;
    o.deviceName = "Device " + std::to_string(id);
    return platform::TcpIrLink(o);
  };
  platform::TcpIrLink killedLink = linkOf(2), liveLink = linkOf(3), senderLink = linkOf(1);
  {
    auto killed = killedLink.Listen(platform::kReaderServiceName);
    const std::string announced = (dir / "ir") + "/2.json";
    // The copy has to be made before the reset, which withdraws the announcement file. Renaming it
    // back leaves an announcement whose port nobody serves.
    std::filesystem::copy_file(announced, announced + ".kept");
    killed.reset();  // closes the port; then the file comes back as if never withdrawn
    std::filesystem::rename(announced + ".kept", announced);
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(20));  // a later announcement time
  MemoryFileSystem from, to;
  from.AddFile("\\Atlas.pdb", Pattern(5000));
  RecordingEvents receiverEvents, senderEvents;
  // Set by the receiver's first status text, so the test goes on only once the receiving thread
  // has got that far.
  std::atomic<bool> listening{false};
  auto receiving = std::async(std::launch::async, [&] {
    struct Flagging : RecordingEvents {
      std::atomic<bool>* flag;
      void Status(const std::string& text) override {
        RecordingEvents::Status(text);
        *flag = true;
      }
    } events;
    events.flag = &listening;
    return RunReceiveTitle(liveLink, to, "\\", events, Quick());
  });
  while (!listening) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  // Both announcements must be listed, the stale and the live one; otherwise the send below would
  // not have to pass over anything.
  ASSERT_EQ(senderLink.EnumerateDevices().size(), 2u);
  const TransferResult sent = RunSendTitle(senderLink, from, "\\Atlas.pdb", senderEvents, Quick());
  EXPECT_EQ(sent.outcome, TransferOutcome::kOk);
  // Passing over the dead device is silent: the user sees no message about it.
  EXPECT_TRUE(senderEvents.messages.empty());
  EXPECT_EQ(receiving.get().outcome, TransferOutcome::kOk);
  EXPECT_EQ(platform::ReadWholeFile(to, "\\Atlas.pdb"), Pattern(5000));
  EXPECT_FALSE(std::filesystem::exists((dir / "ir") + "/2.json"));
}

}  // namespace
}  // namespace quorvel::exchange
