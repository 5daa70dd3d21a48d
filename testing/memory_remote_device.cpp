/*
 * Registry, Files and ObjectStore go through Check, which throws std::logic_error unless a Connect
 * has succeeded with no Disconnect since; the stores themselves are plain members that connecting
 * does not reset.
 */
#include "testing/memory_remote_device.h"

#include <stdexcept>

namespace quorvel::platform {

bool MemoryRemoteDevice::Connect(std::string* why) {
  if (!present_) {
    if (why) *why = "no device is docked";
    return false;
  }
  connected_ = true;
  return true;
}

void MemoryRemoteDevice::Check() const {
  if (!connected_) throw std::logic_error("the device is not connected");
}

IRegistry& MemoryRemoteDevice::Registry() {
  Check();
  return registry;
}

IFileSystem& MemoryRemoteDevice::Files() {
  Check();
  return files;
}

IObjectStore& MemoryRemoteDevice::ObjectStore() {
  Check();
  return store;
}

}  // namespace quorvel::platform
