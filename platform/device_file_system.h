// The handheld's file system on the host: device paths such as
// "\My Documents\Atlas.pdb" mapped onto a device folder's files/
// (platform/device_path.h).
// Names are matched without regard to case; nothing outside files/ can be
// reached. Errors throw FileError naming the device path as given.
// Objects are not shared between threads; several DeviceFileSystem objects
// may work on one folder at once.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/device_folder.h"
#include "platform/files.h"

namespace quorvel::platform {

class DeviceFileSystem : public IFileSystem {
 public:
  // filesRoot is the host folder of device path "\" (DEVICE/files); it
  // must exist.
  explicit DeviceFileSystem(std::string filesRoot);
  explicit DeviceFileSystem(const DeviceFolder& folder);

  std::unique_ptr<IFile> OpenRead(const std::string& path) override;
  std::unique_ptr<IFile> Create(const std::string& path) override;
  std::vector<FindData> FindFiles(const std::string& pattern) override;
  // A path naming a link removes the link, not what it points to.
  void Delete(const std::string& path) override;
  // A rename that changes only the case of a name is allowed; a link is
  // moved itself.
  void Rename(const std::string& from, const std::string& to) override;
  void Replace(const std::string& from, const std::string& to) override;
  // An existing entry whose name differs only in case counts as there.
  std::unique_ptr<IFile> CreateExclusive(const std::string& path, const std::string& modeOf) override;
  void SyncFolderOf(const std::string& path) override;
  std::unique_ptr<IFileLock> LockWriters(const std::string& path) override;
  void CreateDirectory(const std::string& path) override;
  bool Exists(const std::string& path) override;
  bool IsPlainFile(const std::string& path) override;
  std::string Identify(const std::string& path) override;
  std::optional<FileStamp> Stamp(const std::string& path) override;

  // The host path a device path maps to (see MapDevicePath).
  std::string HostPath(const std::string& devicePath) const;

 private:
  std::string filesRoot_;
};

}  // namespace quorvel::platform
