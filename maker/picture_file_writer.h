// Writing a title's picture file: the record database beside the title
// (its path with every "." replaced by "I.") that holds one PNG stream per
// record; a picture anchor's number is its record number.
#pragma once

#include <string>
#include <vector>

#include "maker/byte_writer.h"

namespace quorvel::maker {

inline constexpr size_t kMaxPictures = 1000;  // anchor numbers 0-999

// name: the database name (at most 32 bytes). Throws MakerError for a
// picture that is not a PNG stream, no pictures, or more than kMaxPictures.
Bytes WritePictureFile(const std::string& name, const std::vector<Bytes>& pictures);
}  // namespace quorvel::maker
