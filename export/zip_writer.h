// Making a ZIP archive in memory with libzip: entries are added in order,
// each stored or deflated, and Close gives the archive's bytes, to be
// written out as one file (export/book_writers.h WriteOutputFile).
#pragma once

#include <ctime>
#include <deque>
#include <string>

struct zip;
struct zip_source;

namespace quorvel::exporter {

class ZipWriter {
 public:
  // Throws ExportError when the archive cannot be started.
  ZipWriter();
  // Discards the archive when Close was not called or failed.
  ~ZipWriter();
  ZipWriter(const ZipWriter&) = delete;
  ZipWriter& operator=(const ZipWriter&) = delete;

  // Adds an entry named `name` holding bytes, stored when deflate is false,
  // with the given modification time. Throws ExportError.
  void Add(const std::string& name, std::string bytes, bool deflate, std::time_t mtime);
  // Finishes the archive and returns its bytes; throws ExportError when it
  // cannot. At most once.
  std::string Close();

 private:
  [[noreturn]] void Fail(const std::string& what);
  void Discard();

  zip_source* buffer_ = nullptr;  // where the archive is written
  zip* archive_ = nullptr;
  std::deque<std::string> data_;  // libzip reads the entries' bytes when closing
};

}  // namespace quorvel::exporter
