/*
 * Puts a counting step in front of a real file system: the forwarding methods here first call
 * Count, which may throw, and only then the target. The wrapper and the files it opens share one
 * Counter, so the numbering runs on across them. RunWithEachFault arms call n, runs the operation,
 * disarms, lets the caller check, and moves on to n + 1 until a run meets no fault.
 */
#include "testing/failing_file_system.h"

#include <mutex>
#include <stdexcept>

namespace quorvel::platform {

// Owned jointly through shared_ptr by the wrapper and each file it opened, which is what lets a
// file go on counting after the wrapper is gone. The mutex guards the settings as well as the
// counts.
struct FailingFileSystem::Counter {
  std::mutex mu;
  uint64_t calls = 0;
  uint64_t failures = 0;
  uint64_t failAt = 0;
  bool persistent = false;
  FileErrorCause cause = FileErrorCause::kHardIo;

  // Counts one call; throws when it is the one to fail.
  void Count(const std::string& path) {
    std::lock_guard<std::mutex> lock(mu);
    ++calls;
    if (failAt == 0) return;
    // With failAt 3 the third call throws and the fourth goes through; with persistent set the
    // fourth throws too.
    if (calls == failAt || (persistent && calls > failAt)) {
      // Counted before the throw, so Failures shows the fault even when the operation swallows the
      // exception.
      ++failures;
      throw FileError(cause, path);
    }
  }
};

namespace {

using Counter = FailingFileSystem::Counter;

// Keeps the path it was opened with, since Read, Write and the others are given none and the error
// has to name one. Destroying the file is not counted.
class FailingFile : public IFile {
 public:
  FailingFile(std::unique_ptr<IFile> target, std::shared_ptr<Counter> counter, std::string path)
      : target_(std::move(target)), counter_(std::move(counter)), path_(std::move(path)) {}

  void Seek(uint64_t pos) override {
    counter_->Count(path_);
    target_->Seek(pos);
  }
  size_t Read(void* buf, size_t n) override {
    counter_->Count(path_);
    return target_->Read(buf, n);
  }
  void Write(const void* buf, size_t n) override {
    counter_->Count(path_);
    target_->Write(buf, n);
  }
  uint64_t GetLength() override {
    counter_->Count(path_);
    return target_->GetLength();
  }
  void Close() override {
    // A fault here means the target's Close is not called, as with the other calls.
    counter_->Count(path_);
    target_->Close();
  }
  void Sync() override {
    counter_->Count(path_);
    target_->Sync();
  }

 private:
  std::unique_ptr<IFile> target_;
  std::shared_ptr<Counter> counter_;
  std::string path_;
};

}  // namespace

FailingFileSystem::FailingFileSystem(IFileSystem& target)
    : target_(target), counter_(std::make_shared<Counter>()) {}

FailingFileSystem::~FailingFileSystem() = default;

void FailingFileSystem::FailCall(uint64_t n, FileErrorCause cause, bool persistent) {
  // The counts and the settings change under one lock, so a Count on another thread sees either
  // the old set or the new one, never a mixture.
  std::lock_guard<std::mutex> lock(counter_->mu);
  counter_->calls = 0;
  counter_->failures = 0;
  counter_->failAt = n;
  counter_->cause = cause;
  counter_->persistent = persistent;
}

uint64_t FailingFileSystem::Calls() const {
  std::lock_guard<std::mutex> lock(counter_->mu);
  return counter_->calls;
}

uint64_t FailingFileSystem::Failures() const {
  std::lock_guard<std::mutex> lock(counter_->mu);
  return counter_->failures;
}

std::unique_ptr<IFile> FailingFileSystem::OpenRead(const std::string& path) {
  counter_->Count(path);
  return std::make_unique<FailingFile>(target_.OpenRead(path), counter_, path);
}

std::unique_ptr<IFile> FailingFileSystem::Create(const std::string& path) {
  // Counting comes before the target's Create, so a failed call leaves no new file behind.
  counter_->Count(path);
  return std::make_unique<FailingFile>(target_.Create(path), counter_, path);
}

std::vector<FindData> FailingFileSystem::FindFiles(const std::string& pattern) {
  // The error carries the search pattern where other calls give a path.
  counter_->Count(pattern);
  return target_.FindFiles(pattern);
}

std::vector<FindData> FailingFileSystem::FindFilesWithoutSizes(const std::string& pattern) {
  counter_->Count(pattern);
  return target_.FindFilesWithoutSizes(pattern);
}

void FailingFileSystem::Delete(const std::string& path) {
  counter_->Count(path);
  target_.Delete(path);
}

void FailingFileSystem::Rename(const std::string& from, const std::string& to) {
  // Of the two paths, only the source appears in the error.
  counter_->Count(from);
  target_.Rename(from, to);
}

void FailingFileSystem::Replace(const std::string& from, const std::string& to) {
  counter_->Count(from);
  target_.Replace(from, to);
}

std::unique_ptr<IFile> FailingFileSystem::CreateExclusive(const std::string& path, const std::string& modeOf) {
  counter_->Count(path);
  return std::make_unique<FailingFile>(target_.CreateExclusive(path, modeOf), counter_, path);
}

void FailingFileSystem::SyncFolderOf(const std::string& path) {
  counter_->Count(path);
  target_.SyncFolderOf(path);
}

std::unique_ptr<IFileLock> FailingFileSystem::LockWriters(const std::string& path) {
  counter_->Count(path);
  // The lock is passed on unwrapped, so what is done through it later is not counted.
  return target_.LockWriters(path);
}

void FailingFileSystem::CreateDirectory(const std::string& path) {
  counter_->Count(path);
  target_.CreateDirectory(path);
}

bool FailingFileSystem::Exists(const std::string& path) {
  counter_->Count(path);
  return target_.Exists(path);
}

bool FailingFileSystem::IsPlainFile(const std::string& path) {
  counter_->Count(path);
  return target_.IsPlainFile(path);
}

std::string FailingFileSystem::Identify(const std::string& path) {
  counter_->Count(path);
  return target_.Identify(path);
}

uint64_t RunWithEachFault(FailingFileSystem& fs, const std::function<void()>& op,
                          const std::function<void(uint64_t n, bool failed)>& check,
                          FileErrorCause cause, uint64_t maxRuns) {
  for (uint64_t n = 1; n <= maxRuns; ++n) {
    fs.FailCall(n, cause);
    try {
      op();
    } catch (const FileError&) {
      // What op does with a failure is for check to judge.
    }
    // Must be read before FailCall(0), which sets the failure count back to zero. Disarming in
    // turn comes before check, so that check can use fs without meeting a fault.
    const bool failed = fs.Failures() > 0;
    fs.FailCall(0);
    check(n, failed);
    // An operation with three calls fails in runs 1 to 3 and is clean in run 4, so 4 is returned.
    if (!failed) return n;
  }
  throw std::logic_error("RunWithEachFault: the operation did not run through");
}

}  // namespace quorvel::platform
