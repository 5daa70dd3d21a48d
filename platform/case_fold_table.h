// The table behind FoldCase (platform/case_fold.h).
#pragma once

#include <cstddef>

namespace quorvel::platform {

struct CaseFoldPair {
  char16_t from;
  char16_t to;
};

// Sorted by from; only characters that change.
extern const CaseFoldPair kCaseFoldTable[];
extern const size_t kCaseFoldTableSize;

}  // namespace quorvel::platform
