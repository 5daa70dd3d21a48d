#include "export/book_writers.h"
#include "export/export_error.h"
#include "platform/file_error.h"
#include "platform/file_replacement.h"

namespace quorvel::exporter {

void WriteOutputFile(platform::IFileSystem& fs, const std::string& path, const std::string& bytes) {
  platform::RemoveStaleTemporaries(fs, path);
  platform::RemoveOldTemporary(fs, path + ".part");
  try {
    platform::ReplaceFile(fs, path, bytes.data(), bytes.size());
  } catch (const platform::FileError& e) {
    throw ExportError(std::string("cannot write ") + path + ": " + e.what());
  }
}

}  // namespace quorvel::exporter
