/*
 * Checks the wrapper that makes a chosen file system call fail, laid over a MemoryFileSystem that
 * the tests can also reach directly. FailCall starts the count and picks the failing call by its
 * number; calls on files opened through the wrapper count as well as calls on the wrapper itself.
 * RunWithEachFault repeats a job with the fault one call further on each time, until a run meets
 * no fault. Contents are checked on the memory file system, where looking neither counts nor
 * fails.
 */
#include "testing/failing_file_system.h"

#include <gtest/gtest.h>

#include "platform/memory_file_system.h"

namespace quorvel::platform::testing {
namespace {

// Copies a file through fs, writing to a temporary name and renaming it.
void Copy(IFileSystem& fs, const std::string& from, const std::string& to) {
  // The old target goes only once the temporary file is whole and closed. Between Delete and
  // Rename the target is absent, which is why the test of each fault accepts a missing one.
  const std::vector<uint8_t> bytes = ReadWholeFile(fs, from);
  auto out = fs.Create(to + ".tmp");
  out->Write(bytes.data(), bytes.size());
  out->Close();
  if (fs.Exists(to)) fs.Delete(to);
  fs.Rename(to + ".tmp", to);
}

TEST(FailingFileSystem, FailsExactlyTheChosenCallWithItsCauseAndPath) {
  MemoryFileSystem memory;
  memory.AddFile("\\a.pdb", std::string("abc"));
  FailingFileSystem fs(memory);
  auto file = fs.OpenRead("\\a.pdb");  // not counted: counting starts at FailCall
  fs.FailCall(2, FileErrorCause::kSharingViolation);
  char buf[3];
  file->Seek(1);  // call 1
  try {
    file->Read(buf, 2);  // call 2 fails
    FAIL() << "no failure";
  } catch (const FileError& e) {
    EXPECT_EQ(e.cause(), FileErrorCause::kSharingViolation);
    EXPECT_EQ(e.path(), "\\a.pdb");
  }
  EXPECT_EQ(file->Read(buf, 2), 2u);  // call 3 goes through; the failed one moved nothing
  EXPECT_EQ(std::string(buf, 2), "bc");
  EXPECT_EQ(fs.Calls(), 3u);
  EXPECT_EQ(fs.Failures(), 1u);
}

TEST(FailingFileSystem, PersistentFailureFailsEveryLaterCall) {
  MemoryFileSystem memory;
  FailingFileSystem fs(memory);
  fs.FailCall(2, FileErrorCause::kDiskFull, true);
  EXPECT_FALSE(fs.Exists("\\x"));
  EXPECT_THROW(fs.Exists("\\x"), FileError);
  // Calls 2 and 3 both fail, which makes the two failures counted below; the check on memory goes
  // past the wrapper.
  EXPECT_THROW(fs.CreateDirectory("\\x"), FileError);
  EXPECT_FALSE(memory.Exists("\\x"));
  EXPECT_EQ(fs.Failures(), 2u);
}

TEST(FailingFileSystem, EachFaultPointLeavesTheSourceIntactAndTheCopyWholeOrAbsent) {
  MemoryFileSystem memory;
  memory.AddFile("\\src.pdb", std::string("payload"));
  memory.AddFile("\\dst.pdb", std::string("old"));
  FailingFileSystem fs(memory);
  uint64_t failedRuns = 0;
  const uint64_t runs = RunWithEachFault(
      fs, [&] { Copy(fs, "\\src.pdb", "\\dst.pdb"); },
      [&](uint64_t n, bool failed) {
        failedRuns += failed;
        EXPECT_EQ(memory.FileBytes("\\src.pdb"), std::vector<uint8_t>(
                                                     {'p', 'a', 'y', 'l', 'o', 'a', 'd'}))
            << n;
        if (!failed || memory.Exists("\\dst.pdb")) {
          const auto dst = memory.FileBytes("\\dst.pdb");
          const std::string text(dst.begin(), dst.end());
          EXPECT_TRUE(text == "payload" || text == "old") << n << ": " << text;
        }
        if (!failed) { EXPECT_EQ(memory.FileBytes("\\dst.pdb").size(), 7u); }
        // Restores the starting state, since a failed run may have deleted the target or left its
        // temporary file.
        memory.AddFile("\\dst.pdb", std::string("old"));
        if (memory.Exists("\\dst.pdb.tmp")) memory.Delete("\\dst.pdb.tmp");
      });
  // OpenRead, GetLength, Read, Close, Create, Write, Close, Exists, Delete,
  // Rename: ten calls, then one clean run.
  EXPECT_EQ(runs, 11u);
  EXPECT_EQ(failedRuns, 10u);
}

TEST(FailingFileSystem, FilesOutliveTheWrapper) {
  MemoryFileSystem memory;
  memory.AddFile("\\a.pdb", std::string("a"));
  std::unique_ptr<IFile> file;
  {
    FailingFileSystem fs(memory);
    // The file is still held when the wrapper is destroyed, so it must not depend on it.
    file = fs.OpenRead("\\a.pdb");
  }
  EXPECT_EQ(file->GetLength(), 1u);
}

}  // namespace
}  // namespace quorvel::platform::testing
