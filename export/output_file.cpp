/*
 * Runs a caller's writer against a replacement for the target path and commits it only after the
 * writer returns, turning platform file errors into ExportError.
 */
#include "export/book_writers.h"
#include "export/export_error.h"
#include "platform/file_error.h"
#include "platform/file_replacement.h"

namespace quorvel::exporter {

void StreamOutputFile(platform::IFileSystem& fs, const std::string& path,
                      const std::function<void(const OutputSink& sink)>& write) {
  platform::RemoveStaleTemporaries(fs, path);
  platform::RemoveOldTemporary(fs, path + ".part");
  try {
    platform::FileReplacement out(fs, path);
    write([&out](const char* data, size_t n) { out.Write(data, n); });
    // Reached only when write returned normally; an exception from it skips the commit and, unless
    // it is a FileError, passes on unchanged.
    out.Commit();
  } catch (const platform::FileError& e) {
    throw ExportError(std::string("cannot write ") + path + ": " + e.what());
  }
}

void WriteOutputFile(platform::IFileSystem& fs, const std::string& path, const std::string& bytes) {
  StreamOutputFile(fs, path, [&bytes](const OutputSink& sink) { sink(bytes.data(), bytes.size()); });
}

}  // namespace quorvel::exporter
