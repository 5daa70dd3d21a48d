// The remote device service: what the desktop manager reaches on the
// docked handheld through the desktop connection. It connects and
// disconnects, and while connected gives the device's registry, its files
// and its object store (each with the rules of its own interface: files
// throw FileError, registry calls return error codes, object-store calls
// return 0 and set GetLastError), and the size of the device's screen.
//
// Real implementation: FolderRemoteDevice (the device folder); fake:
// MemoryRemoteDevice. Used from one thread; every call blocks.
#pragma once

#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/object_store.h"
#include "platform/registry.h"

namespace quorvel::platform {

// The device's screen in pixels (horizontal and vertical resolution).
struct DeviceScreen {
  int width = 240;
  int height = 320;
};

class IRemoteDevice {
 public:
  virtual ~IRemoteDevice() = default;
  // Connects. False, with why set to a one-line reason, when no device is
  // connected. Connecting again while connected is fine.
  virtual bool Connect(std::string* why) = 0;
  // Ends the connection; the services below go with it.
  virtual void Disconnect() = 0;
  virtual bool IsConnected() const = 0;

  // The device's services; only while connected (std::logic_error
  // otherwise). The references stay valid until Disconnect.
  virtual IRegistry& Registry() = 0;
  virtual IFileSystem& Files() = 0;
  virtual IObjectStore& ObjectStore() = 0;

  virtual DeviceScreen Screen() = 0;
};

// The folders among the entries matching a device pattern ("\My
// Documents\*"), by bare name, sorted without regard to case: what the
// handheld's folders-only listing gives. A folder that cannot be listed
// gives none; nothing is thrown.
std::vector<std::string> FindDeviceFolders(IFileSystem& files, const std::string& pattern);

}  // namespace quorvel::platform
