// Where a received title goes: the name it is stored under, and a folder
// left as it was by every file fault on the way.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <future>

#include "exchange/received_name.h"
#include "exchange/title_receiver.h"
#include "testing/failing_file_system.h"
#include "platform/code_page.h"
#include "platform/device_file_system.h"
#include "platform/memory_file_system.h"
#include "tests/platform/temp_dir.h"
#include "tests/exchange/transfer_fixture.h"

namespace quorvel::exchange {
namespace {

using namespace testing;

// Checks how a sender's path becomes a file name, then runs whole receptions to see what they
// leave in the folder. Each reception gets its complete byte stream before it starts, with the
// sending end already shut, so sender and receiver need no second thread. One test repeats a
// replacement under file faults in a memory file system; the other uses a real directory, where a
// symbolic link can be planted.
TEST(ReceivedName, ASenderPathBecomesAPlainFileNameOrIsRefused) {
  struct Case {
    std::u16string wire;
    std::optional<std::string> name;
  };
  // Only the backslash separates: ..\..\Windows\x.pdb yields x.pdb, while ../x.pdb and C:x.pdb are
  // refused whole instead of being cut. The length limit counts UTF-8 bytes, so 240 letters pass,
  // 241 fail, and 121 two-byte letters fail at 242. Half of a surrogate pair is refused too.
  const Case cases[] = {
      {u"\\My Documents\\Atlas.pdb", "Atlas.pdb"},
      {u"Atlas.pdb", "Atlas.pdb"},
      {u"..\\..\\Windows\\x.pdb", "x.pdb"},
      {u"\\Caf\u00e9 \U0001F600.pdb", "Caf\xC3\xA9 \xF0\x9F\x98\x80.pdb"},
      {u"\\a\\", std::nullopt},
      {u"", std::nullopt},
      {u"\\.", std::nullopt},
      {u"x\\..", std::nullopt},
      {u"../x.pdb", std::nullopt},
      {u"C:x.pdb", std::nullopt},
      {u"a\u0001.pdb", std::nullopt},
      {u"a\u0085.pdb", std::nullopt},
      {u"a*.pdb", std::nullopt},
      {std::u16string(u"a") + char16_t(0xD800) + u".pdb", std::nullopt},
      {std::u16string(u"a") + char16_t(0xDC00) + u".pdb", std::nullopt},
      {std::u16string(240, u'a'), std::string(240, 'a')},
      {std::u16string(241, u'a'), std::nullopt},
      {std::u16string(121, u'\u00e9'), std::nullopt},  // 242 bytes of UTF-8
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ReceivedFileName(c.wire), c.name) << platform::Utf16ToUtf8(c.wire);
  }
  // Trailing backslashes on the folder shrink to one, and the root, itself just a backslash, gets
  // no second one.
  EXPECT_EQ(PathInFolder("\\Storage Card\\\\", "A.pdb"), "\\Storage Card\\A.pdb");
  EXPECT_EQ(PathInFolder("\\", "A.pdb"), "\\A.pdb");
}

TEST(ReceivedTitle, EveryFileFaultLeavesTheFolderAsItWas) {
  const Bytes data = Pattern(9000);
  const Bytes old = Pattern(40, 9);
  // The 9000 bytes travel as 4094 + 4094 + 812, the last block starting at offset 8188.
  const Bytes wire = Concat({WireName(u"\\Atlas.pdb"), WireSize(9000), WireBlock(4094, data, 0),
                             WireBlock(4094, data, 4094), WireBlock(812, data, 8188)});
  platform::MemoryFileSystem memory;
  memory.AddFile("\\Titles\\Atlas.pdb", old);
  memory.AddFile("\\Titles\\Other.pdb", Bytes{1});
  // Faults strike only calls made through this wrapper; the checks read the memory file system
  // directly and so cannot fail by injection.
  platform::FailingFileSystem fs(memory);
  TransferResult result;
  platform::RunWithEachFault(
      fs,
      [&] {
        // Each run needs a new link, since a reception consumes the queued bytes and the sending
        // end is shut.
        LinkedPair pair;
        RecordingEvents events;
        // Atlas.pdb is already there, so the reception asks before replacing it.
        events.answers = {true};
        SendAll(pair.sender(), wire);
        pair.senderEnd->ShutdownSend();
        TransferLimits limits;
        limits.slice = platform::Wait(10);
        result = ReceiveTitle(pair.receiver(), fs, "\\Titles", events, limits);
      },
      [&](uint64_t n, bool failed) {
        SCOPED_TRACE(n);
        std::vector<std::string> names;  // no temporary file left
        for (const platform::FindData& f : memory.FindFiles("\\Titles\\*")) names.push_back(f.name);
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, (std::vector<std::string>{"Atlas.pdb", "Other.pdb"}));
        const Bytes now = platform::ReadWholeFile(memory, "\\Titles\\Atlas.pdb");
        // The verdict follows the reported result, not the failed flag: success must mean all the
        // new bytes, and any other result all the old ones.
        if (result.IsOk()) {
          EXPECT_EQ(now, data);
          memory.AddFile("\\Titles\\Atlas.pdb", old);  // the next run replaces it again
        } else {
          EXPECT_EQ(now, old);
        }
      });
}

// What earlier receptions left beside the title: a link planted at the
// ".part" name of earlier versions is not written through and stays, an
// ordinary ".part" file goes, as do the temporary files of a killed
// reception.
TEST(ReceivedTitle, LeftoversGoAndAPlantedLinkIsNotWrittenThrough) {
  platform::testing::TempDir dir;
  std::filesystem::create_directories(dir / "files/Titles");
  platform::DeviceFileSystem fs(dir / "files");
  dir.Write("victim", "precious");
  // The link points outside the folder that the device file system is rooted in, so writing
  // through it would change a file the device should not reach.
  std::filesystem::create_symlink(dir / "victim", dir / "files/Titles/Atlas.pdb.part");
  dir.Write("files/Titles/Other.pdb.part", "half a title");
  dir.Write("files/Titles/Other.pdb.2147483646-1.tmp", "a killed reception's");
  // Atlas.pdb arrives next to the link and Other.pdb next to the ordinary leftovers. Neither title
  // exists under its final name yet, so no overwrite answer is prepared.
  for (const std::u16string& name : {std::u16string(u"Atlas.pdb"), std::u16string(u"Other.pdb")}) {
    const Bytes data = Pattern(5000);
    const Bytes wire = Concat({WireName(name), WireSize(5000), WireBlock(4094, data, 0), WireBlock(906, data, 4094)});
    LinkedPair pair;
    RecordingEvents events;
    SendAll(pair.sender(), wire);
    pair.senderEnd->ShutdownSend();
    TransferLimits limits;
    limits.slice = platform::Wait(10);
    const TransferResult result = ReceiveTitle(pair.receiver(), fs, "\\Titles", events, limits);
    ASSERT_TRUE(result.IsOk()) << platform::Utf16ToUtf8(name);
    EXPECT_EQ(platform::ReadWholeFile(fs, "\\Titles\\" + platform::Utf16ToUtf8(name)), data);
  }
  EXPECT_EQ(dir.Read("victim"), "precious");
  EXPECT_TRUE(std::filesystem::is_symlink(dir / "files/Titles/Atlas.pdb.part"));
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir / "files/Titles")) {
    names.push_back(e.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  // Of the leftovers only the link survives; both Other.pdb remnants are gone.
  EXPECT_EQ(names, (std::vector<std::string>{"Atlas.pdb", "Atlas.pdb.part", "Other.pdb"}));
}

}  // namespace
}  // namespace quorvel::exchange
