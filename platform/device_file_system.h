// The handheld's file system on the host: device paths such as
// "\My Documents\Atlas.pdb" mapped onto a device folder's files/
// (platform/device_path.h).
// Names are matched without regard to case; nothing outside files/ can be
// reached. Errors throw FileError naming the device path as given.
// Objects are not shared between threads; several DeviceFileSystem objects
// may work on one folder at once.
//
// Opening for reading takes a short way when every name of the path is
// there exactly as given and none is a link: files/ is held open as a
// descriptor and the path opened below it in one step that refuses any
// link and anything outside (openat2 with RESOLVE_NO_SYMLINKS and
// RESOLVE_BENEATH, or one openat with O_NOFOLLOW per name where the kernel
// has no openat2). Anything else (another case, a link inside the device,
// an error) takes the mapping (MapDevicePath), which decides as before.
// files/ is opened again at each listing, so a files/ folder replaced on
// the host is seen from the next listing on. Listing takes the same short
// way for a folder named exactly through no link, looking at its entries
// through the open folder. A held folder (HoldFolder) is such a folder
// kept open: a name directly in it opens with one openat of that name
// (O_NOFOLLOW), which cannot leave the folder; anything else takes the
// ways above.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/device_folder.h"
#include "platform/files.h"

namespace quorvel::platform {

struct DevicePattern;

class DeviceFileSystem : public IFileSystem {
 public:
  // filesRoot is the host folder of device path "\" (DEVICE/files); it
  // must exist.
  explicit DeviceFileSystem(std::string filesRoot);
  explicit DeviceFileSystem(const DeviceFolder& folder);
  ~DeviceFileSystem() override;
  DeviceFileSystem(const DeviceFileSystem&) = delete;
  DeviceFileSystem& operator=(const DeviceFileSystem&) = delete;

  std::unique_ptr<IFile> OpenRead(const std::string& path) override;
  std::unique_ptr<IFile> Create(const std::string& path) override;
  std::vector<FindData> FindFiles(const std::string& pattern) override;
  // Takes each entry's type from the listing itself where the host's file
  // system gives it, examining only links and entries of no given type.
  std::vector<FindData> FindFilesWithoutSizes(const std::string& pattern) override;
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
  // Holds a folder named exactly through no link (as the short way opens
  // it); any other folder holds nothing. Only the latest hold is used.
  std::unique_ptr<IFolderHold> HoldFolder(const std::string& folder) override;
  void CreateDirectory(const std::string& path) override;
  bool Exists(const std::string& path) override;
  bool IsPlainFile(const std::string& path) override;
  std::string Identify(const std::string& path) override;
  std::optional<FileStamp> Stamp(const std::string& path) override;

  // The host path a device path maps to (see MapDevicePath).
  std::string HostPath(const std::string& devicePath) const;

 private:
  class FolderHold;

  // The folder of names below files/, through no link, as a descriptor;
  // -1 when the short way cannot open it.
  int OpenFolderExact(const std::vector<std::string>& names);
  // The short way for a name directly in the held folder: the file, or
  // null when the other ways must decide.
  std::unique_ptr<IFile> OpenReadHeld(const std::string& path);
  // files/ as a descriptor, opened when first needed; -1 when it cannot
  // be opened as a folder that is no link.
  int RootDescriptor();
  void CloseRoot();
  // The short way of OpenRead: the file, or null when the mapping must
  // decide.
  std::unique_ptr<IFile> OpenReadExact(const std::vector<std::string>& names, const std::string& path);
  std::vector<FindData> Find(const std::string& pattern, bool wantSizes);
  // The short way of listing, for a folder named exactly through no
  // link; nothing when the mapping must decide.
  std::optional<std::vector<FindData>> FindFilesExact(const DevicePattern& pattern, bool wantSizes);

  std::string filesRoot_;
  int rootFd_ = -1;
  bool rootTried_ = false;
  // Where the kernel (or a sandbox) refuses openat2, it is not tried again.
  bool beneathRefused_ = false;
  FolderHold* held_ = nullptr;  // the latest hold while it lives
};

}  // namespace quorvel::platform
