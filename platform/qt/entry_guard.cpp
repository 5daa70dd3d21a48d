#include "platform/qt/entry_guard.h"

#include <QApplication>
#include <QTimer>
#include <exception>
#include <new>

#include "platform/qt/qt_user_interface.h"

namespace quorvel::platform {
namespace {

IUserInterface* installed = nullptr;

// The text a failure would be reported with; empty for one reported already.
std::string FailureText(const std::exception_ptr& failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const std::bad_alloc&) {
    return kOutOfMemoryText;
  } catch (const ReportedError&) {
    return {};
  } catch (const std::exception& e) {
    return *e.what() != '\0' ? e.what() : kUnexpectedFailureText;
  } catch (...) {
    return kUnexpectedFailureText;
  }
}

}  // namespace

IUserInterface& EntryPointUi() {
  if (installed != nullptr) return *installed;
  static QtUserInterface fallback;
  fallback.SetParent(QApplication::activeWindow());
  return fallback;
}

EntryPointUiScope::EntryPointUiScope(IUserInterface& ui) : previous_(installed) { installed = &ui; }

EntryPointUiScope::~EntryPointUiScope() { installed = previous_; }

void DeferredGuard::Defer(std::exception_ptr failure) noexcept {
  try {
    const std::string text = FailureText(failure);
    if (text.empty() || text == last_ || pending_ || context_.isNull()) return;
    last_ = text;
    pending_ = true;
    QTimer::singleShot(0, context_.data(), [this, text] {
      pending_ = false;
      Guard([&] { EntryPointUi().ReportError(text); });
    });
  } catch (...) {
    // Not even the report could be queued (memory): nothing more can be said.
  }
}

}  // namespace quorvel::platform
