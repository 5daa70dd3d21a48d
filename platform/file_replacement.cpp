#include "platform/file_replacement.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>

namespace quorvel::platform {
namespace {

std::atomic<unsigned> gSerial{0};

// The last name of path, device ('\') or host ('/') spelling.
size_t NameStart(const std::string& path) {
  const size_t cut = path.find_last_of("\\/");
  return cut == std::string::npos ? 0 : cut + 1;
}

std::string TemporaryName(const std::string& path, unsigned serial) {
  return path + "." + std::to_string(::getpid()) + "-" + std::to_string(serial) + ".tmp";
}

// The process id in "NAME.PID-N.tmp" after prefix "NAME.", or 0.
long PidOf(const std::string& name, const std::string& prefix) {
  if (name.size() <= prefix.size() + 4 || name.compare(0, prefix.size(), prefix) != 0) return 0;
  if (name.compare(name.size() - 4, 4, ".tmp") != 0) return 0;
  const std::string middle = name.substr(prefix.size(), name.size() - prefix.size() - 4);
  const size_t dash = middle.find('-');
  if (dash == 0 || dash == std::string::npos || dash > 10) return 0;
  for (size_t i = 0; i < middle.size(); ++i) {
    if (i != dash && (middle[i] < '0' || middle[i] > '9')) return 0;
  }
  return std::strtol(middle.substr(0, dash).c_str(), nullptr, 10);
}

bool ProcessIsGone(long pid) { return ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH; }

}  // namespace

FileReplacement::FileReplacement(IFileSystem& fs, std::string path) : fs_(fs), path_(std::move(path)) {
  // A name taken (a live writer's, or something planted) is skipped.
  for (int attempt = 0;; ++attempt) {
    temp_ = TemporaryName(path_, gSerial.fetch_add(1) + 1);
    try {
      file_ = fs_.CreateExclusive(temp_, path_);
      return;
    } catch (const FileError& e) {
      if (e.cause() != FileErrorCause::kAlreadyExists || attempt >= 100) {
        throw FileError(e.cause(), path_);
      }
    }
  }
}

FileReplacement::~FileReplacement() { Abandon(); }

IFile& FileReplacement::File() {
  if (!file_) throw FileError(FileErrorCause::kGeneric, path_);
  return *file_;
}

void FileReplacement::Write(const void* data, size_t n) {
  try {
    File().Write(data, n);
  } catch (const FileError& e) {
    throw FileError(e.cause(), path_);
  }
}

// Runs step; when it fails the temporary file goes and a file error names
// the target.
template <typename Step>
void FileReplacement::AbandonOnFailure(Step&& step) {
  try {
    step();
  } catch (const FileError& e) {
    Abandon();
    throw FileError(e.cause(), path_);
  } catch (...) {
    Abandon();
    throw;
  }
}

void FileReplacement::Prepare() {
  if (!file_ || done_ || prepared_) throw FileError(FileErrorCause::kGeneric, path_);
  AbandonOnFailure([&] {
    file_->Sync();
    file_->Close();
    file_.reset();
    prepared_ = true;
  });
}

void FileReplacement::Commit() {
  if (done_) throw FileError(FileErrorCause::kGeneric, path_);
  if (!prepared_) Prepare();
  AbandonOnFailure([&] {
    fs_.Replace(temp_, path_);
    done_ = true;
  });
  try {
    fs_.SyncFolderOf(path_);
  } catch (...) {
    // The new file is in place; a folder that cannot be synced changes nothing.
  }
}

void FileReplacement::Abandon() noexcept {
  if (done_) return;
  done_ = true;
  file_.reset();
  try {
    fs_.Delete(temp_);
  } catch (...) {
    // Already gone, or the file system refuses: nothing more to do here.
  }
}

void ReplaceFile(IFileSystem& fs, const std::string& path, const void* data, size_t n) {
  FileReplacement replacement(fs, path);
  if (n > 0) replacement.Write(data, n);
  replacement.Commit();
}

void ReplaceFiles(IFileSystem& fs, const std::vector<FileBytes>& files) {
  std::vector<std::unique_ptr<FileReplacement>> replacements;
  for (const FileBytes& f : files) {
    replacements.push_back(std::make_unique<FileReplacement>(fs, f.path));
    if (!f.bytes->empty()) replacements.back()->Write(f.bytes->data(), f.bytes->size());
  }
  for (auto& r : replacements) r->Prepare();
  for (auto& r : replacements) r->Commit();
}

void RemoveStaleTemporaries(IFileSystem& fs, const std::string& path) {
  const size_t start = NameStart(path);
  const std::string folder = path.substr(0, start);
  const std::string prefix = path.substr(start) + ".";
  try {
    for (const FindData& found : fs.FindFiles(folder + prefix + "*.tmp")) {
      if (found.isDirectory) continue;
      const long pid = PidOf(found.name, prefix);
      if (pid > 0 && ProcessIsGone(pid)) fs.Delete(folder + found.name);
    }
  } catch (...) {
    // Leftovers that cannot be listed or removed stay; they harm nothing.
  }
}

void RemoveOldTemporary(IFileSystem& fs, const std::string& leftover) {
  try {
    if (fs.IsPlainFile(leftover)) fs.Delete(leftover);
  } catch (...) {
    // One that cannot be removed stays; later writers do not use the name.
  }
}

}  // namespace quorvel::platform
