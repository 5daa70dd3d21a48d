// The eight bytes every PNG stream starts with, and the test for them that
// the maker and the export share.
#pragma once

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <vector>

namespace quorvel::platform {

inline constexpr uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// Whether bytes start with the PNG signature.
inline bool IsPngStream(const std::vector<uint8_t>& bytes) {
  return bytes.size() >= sizeof kPngSignature &&
         std::equal(std::begin(kPngSignature), std::end(kPngSignature), bytes.begin());
}

}  // namespace quorvel::platform
