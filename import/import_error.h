// The error the importer throws for a book it cannot make a title from (an
// archive it cannot read, an encrypted book, a book without chapters, ...).
// The text is fit for the user and names the cause.
#pragma once

#include <stdexcept>
#include <string>

namespace quorvel::importer {

class ImportError : public std::runtime_error {
 public:
  explicit ImportError(const std::string& what) : std::runtime_error(what) {}
};

}  // namespace quorvel::importer
