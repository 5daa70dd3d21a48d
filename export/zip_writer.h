// Writing a ZIP archive with libzip: entries are added in order, each
// stored or deflated, and the archive appears at its path only when Close
// succeeds (libzip writes a temporary file beside it and renames it), so a
// failure leaves what was there as it was.
#pragma once

#include <ctime>
#include <deque>
#include <string>

struct zip;

namespace quorvel::exporter {

class ZipWriter {
 public:
  // Throws ExportError when the archive cannot be started.
  explicit ZipWriter(const std::string& path);
  // Discards the archive when Close was not called or failed.
  ~ZipWriter();
  ZipWriter(const ZipWriter&) = delete;
  ZipWriter& operator=(const ZipWriter&) = delete;

  // Adds an entry named `name` holding bytes, stored when deflate is false,
  // with the given modification time. Throws ExportError.
  void Add(const std::string& name, std::string bytes, bool deflate, std::time_t mtime);
  // Writes the archive; throws ExportError when it cannot.
  void Close();

 private:
  [[noreturn]] void Fail(const std::string& what);

  std::string path_;
  zip* archive_ = nullptr;
  std::deque<std::string> data_;    // libzip reads the entries' bytes when closing
};

}  // namespace quorvel::exporter
