// The error the importer throws for a book it cannot make a title from (an
// archive it cannot read, an encrypted book, a book without chapters, ...).
// The text is fit for the user and names the cause.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace quorvel::importer {

class ImportError : public std::runtime_error {
 public:
  explicit ImportError(const std::string& what) : std::runtime_error(what) {}
};

// A failure's text for a message that already names the book: the text
// without the "PATH: " the importer (or the file layer) puts before it.
inline std::string CauseWithoutPath(std::string_view text, std::string_view path) {
  if (!path.empty() && text.size() > path.size() + 2 && text.substr(0, path.size()) == path &&
      text.substr(path.size(), 2) == ": ")
    text.remove_prefix(path.size() + 2);
  return std::string(text);
}

}  // namespace quorvel::importer
