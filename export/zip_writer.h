// Writing a ZIP archive as a stream: each entry is compressed (deflate,
// level 6) or stored as it is added and written out at once, with its
// sizes and CRC in its local header, so the archive is never held in
// memory and the output is only ever appended to (no seeking). Close
// writes the central directory. No ZIP64: more than 65,535 entries or
// 4 GiB is refused.
#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel::exporter {

class ZipWriter {
 public:
  // Archive bytes go to out, in order; out throws to stop the archive.
  explicit ZipWriter(std::function<void(const char*, size_t)> out);

  // Adds an entry named `name` (UTF-8) holding bytes, stored when deflate is
  // false, with the given modification time (local time, as ZIP keeps it).
  // Throws ExportError.
  void Add(const std::string& name, std::string_view bytes, bool deflate, std::time_t mtime);
  // Writes the central directory and flushes; at most once. Throws
  // ExportError.
  void Close();

 private:
  struct Entry {
    std::string name;
    uint16_t method = 0;
    uint16_t time = 0, date = 0;
    uint32_t crc = 0, compressed = 0, size = 0, offset = 0;
  };
  void Put(std::string_view bytes);
  void Flush();

  std::function<void(const char*, size_t)> out_;
  std::string buffer_;   // written out in large pieces
  uint64_t written_ = 0;  // archive bytes so far
  std::vector<Entry> entries_;
  bool closed_ = false;
};

}  // namespace quorvel::exporter
