// Prefix-coded names, as the contents entries and index lists store them.
//
// A stored name is a zero-terminated byte string: a byte b from 1 to 31
// stands for the first b bytes of the previous decoded name, every byte from
// 32 to 255 for itself. When b is larger than the previous name, the copy
// takes the previous name's terminating zero too: the new name then ends
// where the previous one ended and the bytes after the prefix are lost.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace quorvel {

// Decodes the name stored in bytes[0 .. size) (the name ends at its zero
// byte or at size, whichever comes first), given the previous decoded name.
// The result holds at most maxLength bytes; anything beyond is dropped.
std::string DecodePrefixedName(const uint8_t* bytes, size_t size, std::string_view previous,
                               size_t maxLength);

}  // namespace quorvel
