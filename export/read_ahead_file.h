// A file read through a few read-ahead windows, for walks that read small
// pieces from several places of a file in order (an index list's entries,
// names and target names): each window is filled with one large read and
// serves the small reads that fall inside it, so a walk from start to end
// reads each byte of the file about once. Reading only; the file must not
// change while it is read.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/files.h"

namespace quorvel::exporter {

class ReadAheadFile : public platform::IFile {
 public:
  // Reads file, which outlives this object.
  explicit ReadAheadFile(platform::IFile& file) : file_(file) {}

  void Seek(uint64_t pos) override { pos_ = pos; }
  size_t Read(void* buf, size_t n) override;
  // Throws FileError(kAccessDenied): the file is read only.
  void Write(const void* buf, size_t n) override;
  uint64_t GetLength() override { return file_.GetLength(); }
  void Close() override { file_.Close(); }

 private:
  static constexpr size_t kWindowSize = 64 * 1024;
  struct Window {
    uint64_t start = 0;
    std::vector<uint8_t> bytes;  // fewer than kWindowSize: the file ends there
    uint64_t used = 0;           // when it last served a read; 0 = empty
  };

  platform::IFile& file_;
  uint64_t pos_ = 0;
  uint64_t clock_ = 0;
  std::array<Window, 4> windows_;
};

}  // namespace quorvel::exporter
