#include "export/book_writers.h"
#include "export/export_error.h"
#include "platform/file_error.h"

namespace quorvel::exporter {

void WriteOutputFile(platform::IFileSystem& fs, const std::string& path, const std::string& bytes) {
  const std::string part = path + ".part";
  try {
    std::unique_ptr<platform::IFile> file = fs.Create(part);
    file->Write(bytes.data(), bytes.size());
    file->Close();
    file.reset();
    fs.Replace(part, path);
  } catch (const platform::FileError& e) {
    try {
      if (fs.Exists(part)) fs.Delete(part);
    } catch (const platform::FileError&) {
      // The partial file stays; the first error is the one to report.
    }
    throw ExportError(std::string("cannot write ") + path + ": " + e.what());
  }
}

}  // namespace quorvel::exporter
