// Where the desktop manager's long operations show how far they are: the
// window's status line (control 1005) and progress bar (control 1004), or
// the command line's progress line. Calls come from the one thread that
// runs the operation (the window's copies run on a thread of their own, so
// its implementation hands them over to the window's thread).
#pragma once

#include <cstdint>
#include <string>

namespace quorvel {

class IProgress {
 public:
  virtual ~IProgress() = default;
  // The status line's text; empty clears it.
  virtual void SetStatus(const std::string& text) = 0;
  // The bar's range becomes 0 ... max with the position at 0.
  virtual void SetRange(uint64_t max) = 0;
  virtual void SetPosition(uint64_t position) = 0;
  // Whether the user asked to stop: a copy looks between its buffers and
  // stops (CopyCancelled), leaving the device as it was.
  virtual bool Cancelled() { return false; }
};

// Shows nothing.
class NoProgress : public IProgress {
 public:
  void SetStatus(const std::string&) override {}
  void SetRange(uint64_t) override {}
  void SetPosition(uint64_t) override {}
};

}  // namespace quorvel
