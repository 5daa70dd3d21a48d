#include "tools/qtitle/host_files.h"

#include <memory>

namespace quorvel::qtitle {

std::string ReadTextFile(platform::IFileSystem& fs, const std::string& path) {
  const std::vector<uint8_t> bytes = platform::ReadWholeFile(fs, path);
  return std::string(bytes.begin(), bytes.end());
}

void WriteWholeFile(platform::IFileSystem& fs, const std::string& path, const std::vector<uint8_t>& bytes) {
  std::unique_ptr<platform::IFile> file = fs.Create(path);
  file->Write(bytes.data(), bytes.size());
  file->Close();
}

}  // namespace quorvel::qtitle
