// The error the title source parser throws: a message and the 1-based line
// it concerns (0 when it concerns the whole source).
#pragma once

#include <stdexcept>
#include <string>

namespace quorvel::maker {

class SourceError : public std::runtime_error {
 public:
  SourceError(int line, const std::string& message)
      : std::runtime_error(line > 0 ? "line " + std::to_string(line) + ": " + message : message),
        line_(line),
        message_(message) {}
  int line() const { return line_; }
  const std::string& message() const { return message_; }

 private:
  int line_;
  std::string message_;
};

}  // namespace quorvel::maker
