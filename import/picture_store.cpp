/*
 * Decides once for each key whether a picture enters the book, and remembers the answer, refusals
 * included, so a picture used many times is read and counted once. The cheap tests come first:
 * name, size and free records are checked before any bytes are read.
 */
#include "import/picture_store.h"

#include "maker/picture_file_writer.h"

namespace quorvel::importer {
namespace {

// The caller makes sure that four bytes follow at. Each goes through uint8_t first, so that bytes
// from 0x80 up are not sign-extended; 00 00 01 02 gives 258.
uint32_t BigEndian32(const std::string& s, size_t at) {
  return static_cast<uint32_t>(static_cast<uint8_t>(s[at])) << 24 | static_cast<uint32_t>(static_cast<uint8_t>(s[at + 1])) << 16 |
         static_cast<uint32_t>(static_cast<uint8_t>(s[at + 2])) << 8 | static_cast<uint8_t>(s[at + 3]);
}

bool EndsWith(const std::string& s, const char* tail) {
  const std::string t(tail);
  return s.size() >= t.size() && s.compare(s.size() - t.size(), t.size(), t) == 0;
}

}  // namespace

bool PictureStore::IsUsablePng(const std::string& bytes) const {
  // 33 bytes are the 8-byte signature and the whole IHDR chunk, so the reads at 16 and 20 stay
  // within the string.
  if (bytes.size() < 33 || bytes.compare(0, 8, "\x89PNG\r\n\x1A\n") != 0 || bytes.compare(12, 4, "IHDR") != 0) return false;
  // Multiplied in 64 bits: 65536 by 65536 would wrap to 0 in 32 bits and pass the bound.
  const uint64_t w = BigEndian32(bytes, 16), h = BigEndian32(bytes, 20);
  return w > 0 && h > 0 && w * h <= maxPixels_;
}

std::optional<uint16_t> PictureStore::Record(const std::string& key, const std::function<std::optional<uint64_t>()>& sizeOf,
                                             const std::function<std::optional<std::string>()>& read) {
  if (const auto at = known_.find(key); at != known_.end()) return at->second;
  // The entry starts as nullopt, so each early return below leaves a remembered refusal.
  std::optional<uint16_t>& record = known_[key];
  std::string lower = key;
  for (char& c : lower) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  if (EndsWith(lower, ".svg")) {
    ++book_.counts.picturesSvg;
    return record;
  }
  const std::optional<uint64_t> size = sizeOf();
  if (!size) {
    ++book_.counts.picturesMissing;
    return record;
  }
  if (*size > maxBytes_) {
    ++book_.counts.picturesTooBig;
    return record;
  }
  if (book_.pictures.size() >= maker::kMaxPictures) {
    ++book_.counts.picturesOverLimit;
    return record;
  }
  const std::optional<std::string> bytes = read();
  if (!bytes) {
    ++book_.counts.picturesMissing;
    return record;
  }
  if (bytes->compare(0, 8, "\x89PNG\r\n\x1A\n") == 0 && !IsUsablePng(*bytes)) {
    ++book_.counts.picturesTooBig;
    return record;
  }
  if (!IsUsablePng(*bytes)) {
    ++book_.counts.picturesUnsupported;
    return record;
  }
  // Numbered before the picture is added, so the first one is record 0.
  record = static_cast<uint16_t>(book_.pictures.size());
  book_.pictures.emplace_back(bytes->begin(), bytes->end());
  ++book_.counts.pictures;
  return record;
}

}  // namespace quorvel::importer
