/*
 * Moves the current hit through the list; GetHit alone changes it, and only for an index that
 * exists, so stepping past either end leaves it in place.
 */
#include "view/reader/search_results.h"

namespace quorvel::reader {

const CSearchHit* CSearchResults::GetHit(int i) {
  if (i < 0 || i >= Count()) return nullptr;
  current_ = i;
  return &hits_[static_cast<size_t>(i)];
}

const CSearchHit* CSearchResults::Next() { return current_ + 1 < Count() ? GetHit(current_ + 1) : nullptr; }

const CSearchHit* CSearchResults::Previous() { return Count() > 0 ? GetHit(current_ - 1) : nullptr; }

long CSearchResults::UnmarkedPosition(int i) const {
  const CSearchHit& hit = hits_.at(static_cast<size_t>(i));
  long earlier = 0;
  for (int j = 0; j < i; ++j)
    if (hits_[j].titleIndex == hit.titleIndex && hits_[j].chapter == hit.chapter) ++earlier;
  // The third hit of a chapter at marked position 50 gives 50 - 3 * 2 = 44.
  return static_cast<long>(hit.position) - 3 * earlier;
}

}  // namespace quorvel::reader
