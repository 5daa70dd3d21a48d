// The one error type of the exporter: what went wrong, in a sentence fit
// for the user ("cannot write OUT: No space left on device").
#pragma once

#include <stdexcept>
#include <string>

namespace quorvel::exporter {

class ExportError : public std::runtime_error {
 public:
  explicit ExportError(const std::string& what) : std::runtime_error(what) {}
};

}  // namespace quorvel::exporter
