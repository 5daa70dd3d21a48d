#include "platform/device_folder.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "platform/file_error.h"
#include "platform/host_file_system.h"
#include "platform/system_db.h"

namespace quorvel::platform {
namespace {

std::optional<std::string> NonEmpty(const EnvironmentLookup& environment, const char* name) {
  std::optional<std::string> value = environment(name);
  if (value && value->empty()) return std::nullopt;
  return value;
}

std::optional<std::string> HomeFolder(const EnvironmentLookup& environment) {
  if (auto home = NonEmpty(environment, "HOME")) return home;
  const passwd* pw = ::getpwuid(::getuid());
  if (pw && pw->pw_dir && *pw->pw_dir) return std::string(pw->pw_dir);
  return std::nullopt;
}

void MakeFolders(const std::string& path) {
  std::error_code ec;
  std::filesystem::create_directories(path, ec);
  if (ec) throw FileError(CauseFromErrno(ec.value()), path);
  if (!std::filesystem::is_directory(path, ec)) throw FileError(FileErrorCause::kAccessDenied, path);
}

}  // namespace

EnvironmentLookup ProcessEnvironment() {
  return [](const char* name) -> std::optional<std::string> {
    const char* value = std::getenv(name);
    if (!value) return std::nullopt;
    return std::string(value);
  };
}

std::string ChooseDeviceFolder(const std::string& deviceArgument,
                               const EnvironmentLookup& environment) {
  std::string chosen;
  if (!deviceArgument.empty()) {
    chosen = deviceArgument;
  } else if (auto device = NonEmpty(environment, "QUORVEL_DEVICE")) {
    chosen = *device;
  } else if (auto data = NonEmpty(environment, "XDG_DATA_HOME"); data && (*data)[0] == '/') {
    chosen = *data + "/quorvel/device";
  } else if (auto home = HomeFolder(environment)) {
    chosen = *home + "/.local/share/quorvel/device";
  } else {
    throw FileError(FileErrorCause::kBadPath, "~/.local/share/quorvel/device");
  }
  std::error_code ec;
  std::filesystem::path absolute = std::filesystem::absolute(chosen, ec);
  return ec ? chosen : absolute.lexically_normal().string();
}

DeviceFolder DeviceFolder::Open(const std::string& root) {
  std::string trimmed = root;
  while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
  DeviceFolder folder(trimmed);
  MakeFolders(folder.filesPath() + "/My Documents");
  struct stat st {};
  if (::stat(folder.systemDbPath().c_str(), &st) != 0) {
    SystemDb created(folder.systemDbPath());
  }
  return folder;
}

}  // namespace quorvel::platform
