/*
 * Moves whole files between the commands and an IFileSystem, clearing stale temporaries before
 * each replacement, and compares output and input paths on the host's own file system.
 */
#include "tools/qtitle/host_files.h"

#include <filesystem>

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

void WriteWholeFiles(platform::IFileSystem& fs, const std::vector<platform::FileBytes>& files) {
  for (const platform::FileBytes& f : files) platform::RemoveStaleTemporaries(fs, f.path);
  platform::ReplaceFiles(fs, files);
}

bool OutputIsNoInput(const std::string& output, const std::vector<std::string>& inputs, const std::string& command,
                     std::ostream& err) {
  for (const std::string& input : inputs) {
    std::error_code ec;
    // The files themselves are compared, not the spelling, so "a.txt" and "./a.txt" match. An
    // output that does not exist yet gives false or sets ec; either way the loop goes on to the
    // next input.
    if (std::filesystem::equivalent(output, input, ec) && !ec) {
      err << "qtitle " << command << ": " << output << " is the input " << input << "; name another output file\n";
      return false;
    }
  }
  return true;
}

}  // namespace quorvel::qtitle
