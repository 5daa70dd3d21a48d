// The guard of every Qt entry point of the programs: slots and lambdas
// connected to signals, event handlers, timers, queued calls and the
// hand-over of a worker's result. No exception may travel into Qt's event
// loop (Qt cannot unwind through it): the guard runs the entry point's
// work, turns a failure into exactly one message through the program's
// user-interface service (platform/failure_report.h says which text) and
// returns, so the window stays usable.
//
//   connect(button, &QPushButton::clicked, this, Guarded([this] { Run(); }));
//   void paintEvent(QPaintEvent* e) override { paintGuard_.Run([&] { ... }); }
//
// The service is the one the program installed with EntryPointUiScope
// (the reader's and Shelvane's services do); without one, a message box
// over the active window. User-interface thread only.
#pragma once

#include <QObject>
#include <QPointer>
#include <cstddef>
#include <functional>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>

#include "platform/failure_report.h"
#include "platform/user_interface.h"

namespace quorvel::platform {

// The user interface the guard reports through.
IUserInterface& EntryPointUi();

// Installs ui as the guard's for its lifetime; the one before comes back
// when it ends. Scopes nest.
class EntryPointUiScope {
 public:
  explicit EntryPointUiScope(IUserInterface& ui);
  ~EntryPointUiScope();
  EntryPointUiScope(const EntryPointUiScope&) = delete;
  EntryPointUiScope& operator=(const EntryPointUiScope&) = delete;

 private:
  IUserInterface* previous_;
};

// Runs fn now as an entry point; returns whether it ran to its end.
template <typename F>
bool Guard(F&& fn) noexcept {
  return RunReportingFailure(EntryPointUi(), std::forward<F>(fn));
}

namespace guard_detail {

template <typename F, typename Tuple, std::size_t... I>
constexpr bool TakesLeading(std::index_sequence<I...>) {
  return std::is_invocable_v<F&, std::tuple_element_t<I, Tuple>...>;
}

// Calls f with as many of the leading arguments as it takes, as Qt does
// for a slot with fewer parameters than its signal.
template <std::size_t N, typename F, typename Tuple>
void CallLeading(F& f, Tuple& args) {
  if constexpr (TakesLeading<F, Tuple>(std::make_index_sequence<N>{})) {
    [&]<std::size_t... I>(std::index_sequence<I...>) {
      f(std::get<I>(args)...);
    }(std::make_index_sequence<N>{});
  } else {
    static_assert(N > 0, "the callable cannot take the signal's arguments");
    CallLeading<N - 1>(f, args);
  }
}

}  // namespace guard_detail

// fn wrapped as a guarded slot (or timer or queued task): the signal's
// arguments are handed on as far as fn takes them.
template <typename F>
auto Guarded(F fn) {
  if constexpr (std::is_invocable_v<F&>) {
    return [fn = std::move(fn)]() mutable { Guard(fn); };
  } else {
    return [fn = std::move(fn)](auto&&... args) mutable {
      Guard([&] {
        auto tuple = std::forward_as_tuple(std::forward<decltype(args)>(args)...);
        guard_detail::CallLeading<sizeof...(args)>(fn, tuple);
      });
    };
  }
}

// The guard of an entry point that must not open a message box while it
// runs: a paint event (a modal box there would paint again and fail
// again). Its failure is reported from the event loop's next turn, and
// the same failure again is not reported until the entry point has run
// to its end once.
class DeferredGuard {
 public:
  // context: the object the report is tied to (dropped when it goes).
  explicit DeferredGuard(QObject* context) : context_(context) {}

  template <typename F>
  bool Run(F&& fn) noexcept {
    try {
      std::forward<F>(fn)();
      last_.clear();
      return true;
    } catch (...) {
      Defer(std::current_exception());
      return false;
    }
  }

 private:
  void Defer(std::exception_ptr failure) noexcept;

  QPointer<QObject> context_;
  std::string last_;  // the text of the last failure reported
  bool pending_ = false;
};

}  // namespace quorvel::platform
