/*
 * Clears leftovers of earlier receptions before opening the replacement file that takes the
 * title's bytes.
 */
#include "exchange/received_file.h"

namespace quorvel::exchange {

ReceivedFile::ReceivedFile(platform::IFileSystem& fs, std::string path) {
  platform::RemoveStaleTemporaries(fs, path);
  platform::RemoveOldTemporary(fs, path + ".part");
  replacement_ = std::make_unique<platform::FileReplacement>(fs, std::move(path));
}

}  // namespace quorvel::exchange
