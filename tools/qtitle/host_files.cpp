#include "tools/qtitle/host_files.h"

#include "platform/file_replacement.h"

namespace quorvel::qtitle {

std::string ReadTextFile(platform::IFileSystem& fs, const std::string& path) {
  const std::vector<uint8_t> bytes = platform::ReadWholeFile(fs, path);
  return std::string(bytes.begin(), bytes.end());
}

void WriteWholeFile(platform::IFileSystem& fs, const std::string& path, const std::vector<uint8_t>& bytes) {
  platform::RemoveStaleTemporaries(fs, path);
  platform::ReplaceFile(fs, path, bytes);
}

}  // namespace quorvel::qtitle
