#include "platform/folder_remote_device.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <stdexcept>

#include "platform/device_folder.h"
#include "platform/device_path.h"
#include "platform/host_file_system.h"

namespace quorvel::platform {

struct FolderRemoteDevice::Connection {
  explicit Connection(const DeviceFolder& folder)
      : fs(folder), db(folder.systemDbPath()), registry(db), store(db) {}
  DeviceFileSystem fs;
  SystemDb db;
  SqliteRegistry registry;
  SqliteObjectStore store;
};

FolderRemoteDevice::FolderRemoteDevice(std::string root) : root_(std::move(root)) {}

FolderRemoteDevice::~FolderRemoteDevice() = default;

bool FolderRemoteDevice::Connect(std::string* why) {
  if (connection_) return true;
  struct stat st {};
  if (::stat(root_.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    if (why) *why = "no device folder at " + root_;
    return false;
  }
  try {
    connection_ = std::make_unique<Connection>(DeviceFolder::Open(root_));
  } catch (const std::exception& e) {
    if (why) *why = e.what();
    return false;
  }
  return true;
}

void FolderRemoteDevice::Disconnect() { connection_.reset(); }

FolderRemoteDevice::Connection& FolderRemoteDevice::Connected() const {
  if (!connection_) throw std::logic_error("the device is not connected");
  return *connection_;
}

IRegistry& FolderRemoteDevice::Registry() { return Connected().registry; }
IFileSystem& FolderRemoteDevice::Files() { return Connected().fs; }
IObjectStore& FolderRemoteDevice::ObjectStore() { return Connected().store; }

void FolderRemoteDevice::ReplaceFile(const std::string& from, const std::string& to) {
  DeviceFileSystem& fs = Connected().fs;
  if (SplitDevicePath(from).empty()) throw FileError(FileErrorCause::kAccessDenied, from);
  if (SplitDevicePath(to).empty()) throw FileError(FileErrorCause::kAccessDenied, to);
  const std::string hostFrom = fs.HostPath(from);
  const std::string hostTo = fs.HostPath(to);
  struct stat st {};
  if (::lstat(hostFrom.c_str(), &st) != 0) throw FileError(CauseFromErrno(errno), from);
  if (!S_ISREG(st.st_mode)) throw FileError(FileErrorCause::kAccessDenied, from);
  if (::lstat(hostTo.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) throw FileError(FileErrorCause::kAccessDenied, to);
  if (std::rename(hostFrom.c_str(), hostTo.c_str()) != 0) throw FileError(CauseFromErrno(errno), to);
}

}  // namespace quorvel::platform
