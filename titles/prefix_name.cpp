/*
 * Builds the name in one pass, mixing literal bytes with prefixes of the previous name, which may
 * occur at any position.
 */
#include "titles/prefix_name.h"

#include <algorithm>

namespace quorvel {

std::string DecodePrefixedName(const uint8_t* bytes, size_t size, std::string_view previous,
                               size_t maxLength) {
  std::string name;
  for (size_t i = 0; i < size && bytes[i] != 0; ++i) {
    const uint8_t b = bytes[i];
    if (b >= 32) {
      name += static_cast<char>(b);
    } else if (b <= previous.size()) {
      name.append(previous.substr(0, b));
    } else {
      // The copy ran over the previous name's terminating zero.
      name.append(previous);
      break;
    }
    if (name.size() >= maxLength) break;
  }
  // One prefix can overshoot the limit: with maxLength 31, 30 bytes plus a 5-byte prefix make 35,
  // cut to 31 here.
  if (name.size() > maxLength) name.resize(maxLength);
  return name;
}

}  // namespace quorvel
