// The names of a title's link targets, chapter by chapter, held compactly
// for resolving links and index entries once the chapters' content is gone:
// the names ASCII case folded in one pool, each chapter's sorted, and each
// target known by its position in its chapter (its element id's number).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "titles/chapter_content.h"

namespace quorvel::exporter {

class TargetNames {
 public:
  // Adds the targets of the next chapter (chapters come in the order
  // Find numbers them, from 0), in stream order.
  void AddChapter(const std::vector<CTargetRec>& targets);
  // Gives back the room a growing pool keeps spare.
  void Trim();

  // The position in chapter c of its first target named `name` as
  // SameTargetName compares names, or nothing (no such target, an empty
  // name, a chapter not added).
  std::optional<size_t> Find(size_t chapter, std::string_view name) const;

 private:
  std::string_view Name(size_t sorted) const;

  std::string pool_;                // the folded names, each chapter's in sorted order
  std::vector<uint32_t> end_;       // per target, sorted within its chapter: its name's end in pool_
  std::vector<uint32_t> position_;  // the same target's position in its chapter
  std::vector<uint32_t> first_;     // per chapter: its first target in end_, then the count
};

}  // namespace quorvel::exporter
