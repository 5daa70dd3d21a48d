/*
 * Checks a name for control bytes and codes it against the name before it, which the encoder keeps
 * between calls, so names must be encoded in the order they are stored.
 */
#include "maker/prefix_name_encoder.h"

#include <algorithm>

#include "maker/maker_error.h"

namespace quorvel::maker {

void CheckNameBytes(std::string_view text, std::string_view what) {
  for (char c : text) {
    if (static_cast<uint8_t>(c) < 32) {
      throw MakerError(std::string(what) + " \"" + std::string(text) +
                       "\" holds a control byte (names hold bytes 32-255 only)");
    }
  }
}

Bytes PrefixNameEncoder::Encode(std::string_view name, bool full) {
  CheckNameBytes(name, "name");
  size_t shared = 0;
  if (!full) {
    // At most 31, so that the count stays below 32 and cannot be taken for a name's first byte.
    const size_t limit = std::min({previous_.size(), name.size(), size_t{31}});
    while (shared < limit && previous_[shared] == name[shared]) ++shared;
    if (shared < 2) shared = 0;  // one prefix byte for one name byte gains nothing
  }
  Bytes out;
  out.reserve(name.size() + 2);
  if (shared > 0) out.push_back(static_cast<uint8_t>(shared));
  AppendBytes(out, name.substr(shared));
  out.push_back(0);
  previous_.assign(name);
  return out;
}

}  // namespace quorvel::maker
