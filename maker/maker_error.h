// The error the title maker throws for a description it cannot write (a
// name too long for its field, a tree the format cannot express, a chapter
// that needs too many codes, ...). The text says what and where.
#pragma once

#include <stdexcept>
#include <string>

namespace quorvel::maker {

class MakerError : public std::runtime_error {
 public:
  explicit MakerError(const std::string& what) : std::runtime_error(what) {}
};

}  // namespace quorvel::maker
