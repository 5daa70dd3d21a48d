// Prefix coding of names, as contents entries and index lists store them:
// a stored name is zero-terminated; its first byte may be b (1-31), which
// stands for the first b bytes of the previous name. Names themselves hold
// only bytes 32-255.
//
// The encoder remembers the previous name. Encode(name, full) stores the
// name in full when asked (the first name of a record, or every Nth entry
// so that a reader can start decoding there), otherwise with the longest
// shared prefix worth coding.
#pragma once

#include <string>
#include <string_view>

#include "maker/byte_writer.h"

namespace quorvel::maker {

class PrefixNameEncoder {
 public:
  // The stored form of name, zero byte included. Throws MakerError when
  // name holds a byte below 32.
  Bytes Encode(std::string_view name, bool full);
  void Reset() { previous_.clear(); }

 private:
  std::string previous_;
};

// Throws MakerError naming what when text holds a byte below 32.
void CheckNameBytes(std::string_view text, std::string_view what);

}  // namespace quorvel::maker
