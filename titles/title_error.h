// The error raised when a title file's bytes break the rules of the format.
//
// Readers of title records throw TitleFormatError for bad input (an offset
// past the end, a count the file cannot hold, a format the reader refuses);
// CTitle's operations catch it together with platform::FileError and fail
// with its text in LastError(). The text is a full sentence naming the file.
#pragma once

#include <stdexcept>
#include <string>

namespace quorvel {

class TitleFormatError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Throws TitleFormatError with the text "<path> is not a valid title: <why>."
[[noreturn]] void ThrowBadTitle(const std::string& path, const std::string& why);

}  // namespace quorvel
