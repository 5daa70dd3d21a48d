// The remote device on a device folder (platform/device_folder.h): the
// same file system with its path mapping, the same registry and object
// store in system.db that the reader uses on that folder, opened from the
// desktop side. A device folder that does not exist is no device connected;
// one that exists is opened as the reader opens it (files/ and system.db
// are made when missing). The screen is the reader's default, 240 x 320.
#pragma once

#include <memory>
#include <string>

#include "platform/device_file_system.h"
#include "platform/object_store_sqlite.h"
#include "platform/registry_sqlite.h"
#include "platform/remote_device.h"
#include "platform/system_db.h"

namespace quorvel::platform {

class FolderRemoteDevice : public IRemoteDevice {
 public:
  // root: the device folder's host path.
  explicit FolderRemoteDevice(std::string root);
  ~FolderRemoteDevice() override;

  bool Connect(std::string* why) override;
  void Disconnect() override;
  bool IsConnected() const override { return connection_ != nullptr; }
  IRegistry& Registry() override;
  IFileSystem& Files() override;
  IObjectStore& ObjectStore() override;
  DeviceScreen Screen() override { return DeviceScreen{}; }

  const std::string& Root() const { return root_; }

 private:
  struct Connection;
  Connection& Connected() const;

  std::string root_;
  std::unique_ptr<Connection> connection_;
};

}  // namespace quorvel::platform
