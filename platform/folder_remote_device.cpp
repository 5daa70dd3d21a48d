/*
 * Serves a device folder as a remote device. Connect builds one Connection that owns the file
 * system, database, registry and store; the accessors return references into it, which Disconnect
 * leaves dangling, so fetch them again after reconnecting.
 */
#include "platform/folder_remote_device.h"

#include <sys/stat.h>

#include <new>
#include <stdexcept>

#include "platform/device_folder.h"

namespace quorvel::platform {

struct FolderRemoteDevice::Connection {
  explicit Connection(const DeviceFolder& folder)
      : fs(folder), db(folder.SystemDbPath()), registry(db), store(db) {}
  DeviceFileSystem fs;
  // Must stay declared before registry and store: members are built in this order and destroyed in
  // reverse, and both are built from db.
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
  } catch (const std::bad_alloc&) {
    // A memory shortage goes on to the caller; this handler must precede the std::exception one,
    // which would catch it too.
    throw;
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

}  // namespace quorvel::platform
