// An environment variable set for one test's life and put back after it
// (to what it was, or unset), so that a test never reaches the user's own
// folders ($XDG_CACHE_HOME) and leaves none of its own to the next.
#pragma once

#include <cstdlib>
#include <optional>
#include <string>

namespace quorvel::platform::testing {

class ScopedEnv {
 public:
  ScopedEnv(std::string name, const std::string& value) : name_(std::move(name)) {
    if (const char* was = std::getenv(name_.c_str())) was_ = was;
    ::setenv(name_.c_str(), value.c_str(), 1);
  }
  ~ScopedEnv() {
    if (was_) ::setenv(name_.c_str(), was_->c_str(), 1);
    else ::unsetenv(name_.c_str());
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string name_;
  std::optional<std::string> was_;
};

}  // namespace quorvel::platform::testing
