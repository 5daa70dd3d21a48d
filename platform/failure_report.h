// One failure, one message: how an entry point turns the exception that
// ended its work into a report through the user-interface service.
//
// A failure is a std::exception whose what() is the user's text, or
// std::bad_alloc (reported as "Out of memory."). An error that was shown to
// the user where it happened derives from ReportedError and is reported
// no more. Anything else thrown gets a general text.
#pragma once

#include <stdexcept>
#include <utility>

#include "platform/user_interface.h"

namespace quorvel::platform {

inline constexpr const char* kOutOfMemoryText = "Out of memory.";
inline constexpr const char* kUnexpectedFailureText = "The command could not be completed.";

// An error whose message has been shown already.
class ReportedError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Reports the exception being handled (call it only inside a catch
// block): one message box through ui, none for a ReportedError. Never
// throws; a report that itself fails is dropped.
void ReportCurrentFailure(IUserInterface& ui) noexcept;

// Runs fn; a failure it throws is reported once through ui and goes no
// further. Returns whether fn ran to its end.
template <typename F>
bool RunReportingFailure(IUserInterface& ui, F&& fn) noexcept {
  try {
    std::forward<F>(fn)();
    return true;
  } catch (...) {
    ReportCurrentFailure(ui);
    return false;
  }
}

}  // namespace quorvel::platform
