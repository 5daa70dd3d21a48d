#include "export/book_writers.h"
#include "export/export_error.h"
#include "platform/file_error.h"

namespace quorvel::exporter {
namespace {

// Deletes path when it exists, keeping quiet about failures: used while
// cleaning up after another error, which is the one reported.
void DeleteQuietly(platform::IFileSystem& fs, const std::string& path) {
  try {
    if (fs.Exists(path)) fs.Delete(path);
  } catch (const platform::FileError&) {
  }
}

}  // namespace

void WriteOutputFile(platform::IFileSystem& fs, const std::string& path, const std::string& bytes) {
  const std::string part = path + ".part";
  const std::string old = path + ".old";
  bool moved = false;  // the earlier file waits at `old`
  try {
    DeleteQuietly(fs, part);
    std::unique_ptr<platform::IFile> file = fs.Create(part);
    file->Write(bytes.data(), bytes.size());
    file->Close();
    file.reset();
    if (fs.Exists(path)) {
      DeleteQuietly(fs, old);
      fs.Rename(path, old);
      moved = true;
    }
    fs.Rename(part, path);
  } catch (const platform::FileError& e) {
    if (moved) {
      try {
        fs.Rename(old, path);
      } catch (const platform::FileError&) {
        // The earlier file stays at `old`.
      }
    }
    DeleteQuietly(fs, part);
    throw ExportError(std::string("cannot write ") + path + ": " + e.what());
  }
  if (moved) DeleteQuietly(fs, old);
}

}  // namespace quorvel::exporter
