/*
 * Lists the folders that match a device pattern, giving an empty list when the listing fails.
 */
#include "platform/remote_device.h"

#include <algorithm>

#include "platform/device_path_match.h"

namespace quorvel::platform {

std::vector<std::string> FindDeviceFolders(IFileSystem& files, const std::string& pattern) {
  std::vector<std::string> names;
  try {
    for (const FindData& f : files.FindFiles(pattern)) {
      if (f.isDirectory) names.push_back(f.name);
    }
  } catch (const FileError&) {
    return {};
  }
  // The sort is stable, so names that fold alike keep the order FindFiles gave them.
  std::stable_sort(names.begin(), names.end(),
                   [](const std::string& a, const std::string& b) { return FoldName(a) < FoldName(b); });
  return names;
}

}  // namespace quorvel::platform
