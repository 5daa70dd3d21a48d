// The receiver of a chapter's content stream.
//
// DecompressChapter hands every byte of the decoded phrases, in order, to a
// content sink; the sink says when it has seen the end-of-chapter code, and
// decompression stops at once. The content parser is the reader's sink; a
// collecting sink serves tools and tests.
#pragma once

#include <cstdint>
#include <string>

namespace quorvel {

class IContentSink {
 public:
  virtual ~IContentSink() = default;
  // Takes one byte of the content stream. Returns true when the byte ended
  // the chapter (nothing more is handed on after that).
  virtual bool Put(uint8_t byte) = 0;
};

// Collects the raw stream up to and including the end code (0x03).
class CollectingSink : public IContentSink {
 public:
  bool Put(uint8_t byte) override {
    bytes_ += static_cast<char>(byte);
    return byte == 0x03;
  }
  const std::string& Bytes() const { return bytes_; }

 private:
  std::string bytes_;
};

}  // namespace quorvel
