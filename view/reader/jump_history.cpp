/*
 * Pop moves the newest record out before removing its slot; an empty history gives nullopt.
 */
#include "view/reader/jump_history.h"

namespace quorvel::reader {

std::optional<CPositionRec> CJumpHistory::Pop() {
  if (records_.empty()) return std::nullopt;
  CPositionRec newest = std::move(records_.back());
  records_.pop_back();
  return newest;
}

}  // namespace quorvel::reader
