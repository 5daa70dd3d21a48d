// The failures of a title that reach the user, each carrying the user's
// text in what(): thrown by the layers that open or read titles for an
// entry point (the frame, a dialog's model) and shown once by whoever
// catches them there.
//
// Neither is a std::bad_alloc: a handler for "out of memory" does not
// catch them.
#pragma once

#include <stdexcept>
#include <string>

namespace quorvel {

// The title cannot be created or opened (a file error, a file that is no
// title, memory shortage while opening); what() is the reason.
class TitleOpenFailure : public std::runtime_error {
 public:
  explicit TitleOpenFailure(const std::string& text) : std::runtime_error(text) {}
};

// An open title could not be read as asked (a chapter, an index entry);
// what() is the reason.
class TitleReadFailure : public std::runtime_error {
 public:
  explicit TitleReadFailure(const std::string& text) : std::runtime_error(text) {}
};

}  // namespace quorvel
