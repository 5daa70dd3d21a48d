// The reader view's jump-back history: the places left by following links,
// newest last.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "view/reader/engine.h"

namespace quorvel::reader {

// One remembered place: the title and chapter by name and the chapter
// index, and the display position of the first byte of the top line.
struct CPositionRec {
  std::u16string titleName;
  std::u16string chapterName;
  int16_t chapter = 0;
  int32_t offset = 0;

  bool operator==(const CPositionRec&) const = default;
};

class CJumpHistory {
 public:
  void Push(CPositionRec position) { records_.push_back(std::move(position)); }
  // Removes and returns the newest record; none when the history is empty.
  std::optional<CPositionRec> Pop();
  void Clear() { records_.clear(); }
  size_t Count() const { return records_.size(); }
  const std::vector<CPositionRec>& Records() const { return records_; }

 private:
  std::vector<CPositionRec> records_;
};

}  // namespace quorvel::reader
