// The device folder: the host folder that stands in for the handheld.
//
//   DEVICE/files      the handheld's file system (device path "\")
//   DEVICE/system.db  its registry and object-store databases
//
// A program runs on one device folder, chosen by ChooseDeviceFolder and
// opened (created on first use) by DeviceFolder::Open.
#pragma once

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>

namespace quorvel::platform {

// Looks up an environment variable; nullopt when it is not set.
using EnvironmentLookup = std::function<std::optional<std::string>(const char* name)>;

// The process environment (getenv).
EnvironmentLookup ProcessEnvironment();

// The device folder to use: deviceArgument (the --device DIR argument) when
// not empty, else $QUORVEL_DEVICE, else $XDG_DATA_HOME/quorvel/device (an
// absolute XDG_DATA_HOME only), else $HOME/.local/share/quorvel/device. A
// relative folder is made absolute against the current folder. Throws
// FileError(kBadPath) when none of these can be formed (no home folder).
std::string ChooseDeviceFolder(const std::string& deviceArgument,
                               const EnvironmentLookup& environment = ProcessEnvironment());

// A device folder that cannot be used; the text names the host path at
// fault and why ("... is a file, not a folder").
class DeviceFolderError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class DeviceFolder {
 public:
  // Opens the device folder at root, creating on first use root itself,
  // files/, files/My Documents/ and an empty system.db (system.db is left
  // alone when it exists). Folders inside root are only ever made in real
  // folders: a files/ or system.db that is a link is refused. A device
  // folder that cannot be written (a read-only disk) is opened as it is,
  // read-only(). Throws DeviceFolderError naming the path at fault and the
  // cause, or SystemDbError when a new system.db cannot be created.
  static DeviceFolder Open(const std::string& root);

  // Whether nothing can be saved on the device: root or its system.db
  // cannot be written. Its system.db is then read into memory
  // (SystemDb::InMemoryCopy) and what changes is lost at the end.
  bool IsReadOnly() const { return readOnly_; }

  const std::string& Root() const { return root_; }
  // The host folder of device path "\".
  std::string FilesPath() const { return root_ + "/files"; }
  // The host path of the device's SQLite database.
  std::string SystemDbPath() const { return root_ + "/system.db"; }

 private:
  explicit DeviceFolder(std::string root) : root_(std::move(root)) {}
  std::string root_;
  bool readOnly_ = false;
};

}  // namespace quorvel::platform
