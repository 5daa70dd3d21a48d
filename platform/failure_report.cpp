#include "platform/failure_report.h"

#include <exception>
#include <new>
#include <string>

namespace quorvel::platform {

void ReportCurrentFailure(IUserInterface& ui) noexcept {
  try {
    try {
      throw;
    } catch (const std::bad_alloc&) {
      ui.ReportError(kOutOfMemoryText);
    } catch (const ReportedError&) {
      // Shown where it happened.
    } catch (const std::exception& e) {
      const std::string text = e.what();
      ui.ReportError(text.empty() ? kUnexpectedFailureText : text);
    } catch (...) {
      ui.ReportError(kUnexpectedFailureText);
    }
  } catch (...) {
    // The message box could not be shown either (memory): nothing more
    // can be said.
  }
}

}  // namespace quorvel::platform
