// The single-copy service: a named lock a program holds while it runs, and
// a way to bring the window of the copy that holds it to the front.
#pragma once

#include <string>

namespace quorvel::platform {

class ISingleCopyGuard {
 public:
  virtual ~ISingleCopyGuard() = default;
  // Takes the named lock (kept until the process ends); false when
  // another process holds it already.
  virtual bool Acquire(const std::string& name) = 0;
  // Finds the top-level window of another copy by its caption and brings
  // it to the front; false when there is none.
  virtual bool BringToFront(const std::string& caption) = 0;
};

}  // namespace quorvel::platform
