// The remote device in memory, for tests: a MemoryFileSystem, a
// MemoryRegistry and a MemoryObjectStore that stay with the object across
// connections, as a real device's do. SetPresent(false) makes Connect fail
// as when no device is docked.
#pragma once

#include <string>

#include "platform/memory_file_system.h"
#include "platform/object_store_memory.h"
#include "platform/registry_memory.h"
#include "platform/remote_device.h"

namespace quorvel::platform {

class MemoryRemoteDevice : public IRemoteDevice {
 public:
  bool Connect(std::string* why) override;
  void Disconnect() override { connected_ = false; }
  bool IsConnected() const override { return connected_; }
  IRegistry& Registry() override;
  IFileSystem& Files() override;
  IObjectStore& ObjectStore() override;
  DeviceScreen Screen() override { return screen; }

  void SetPresent(bool present) { present_ = present; }

  // The device's state, reachable whether connected or not.
  MemoryFileSystem files;
  MemoryRegistry registry;
  MemoryObjectStore store;
  DeviceScreen screen;

 private:
  void Check() const;
  bool present_ = true;
  bool connected_ = false;
};

}  // namespace quorvel::platform
