// The pictures of an imported book, numbered by first use: PNG streams are
// kept as they are; other kinds (JPEG, GIF, WebP, SVG), pictures larger
// than the bounds (bytes, or pixels as the PNG header declares them) and
// pictures past the picture file's last record are left out and counted.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "import/imported_book.h"

namespace quorvel::importer {

class PictureStore {
 public:
  // read: the bytes of a picture by its key, nullopt when missing or too
  // big (the store counts which, by asking size first).
  PictureStore(ImportedBook& book, uint64_t maxBytes, uint64_t maxPixels) : book_(book), maxBytes_(maxBytes), maxPixels_(maxPixels) {}

  // The record of the picture with this key, reading it through read the
  // first time; sizeOf tells its size before (nullopt: missing).
  std::optional<uint16_t> Record(const std::string& key, const std::function<std::optional<uint64_t>()>& sizeOf,
                                 const std::function<std::optional<std::string>()>& read);

  // Whether bytes are a PNG stream whose declared size is within maxPixels.
  bool IsUsablePng(const std::string& bytes) const;

 private:
  ImportedBook& book_;
  uint64_t maxBytes_;
  uint64_t maxPixels_;
  std::map<std::string, std::optional<uint16_t>> known_;
};

}  // namespace quorvel::importer
