// The title transfer as it travels between two readers.
//
//   sender -> receiver  the sender's full path of the title (wide archive string)
//   receiver -> sender  'A' to go on, 'N' to refuse the title
//   sender -> receiver  the file size: 32-bit signed, little-endian
//   receiver -> sender  'A' ('N' when the size is refused)
//   sender -> receiver  blocks of exactly 4096 bytes: a 16-bit big-endian
//                       count c (0-4094), c bytes of the file, filler
//   receiver -> sender  after every full block (c = 4094): 'A', or 'N' to stop
//
// Every block but the last carries 4094 bytes. The sender reads the
// acknowledgement of block k - 1 after sending block k, so it runs one
// block ahead; an empty file travels as one block with count 0.
#pragma once

#include <cstddef>
#include <cstdint>

namespace quorvel::exchange {

inline constexpr size_t kBlockBytes = 4096;
inline constexpr size_t kBlockDataBytes = kBlockBytes - 2;
inline constexpr uint8_t kAckAccept = 'A';
inline constexpr uint8_t kAckRefuse = 'N';

// The longest title path a receiver reads off the wire, in UTF-16 units.
inline constexpr size_t kMaxWireNameChars = 1024;

}  // namespace quorvel::exchange
