// Whether the programs may make their Qt application: a display or a
// platform named, else they say so instead of Qt's abort.
#include "platform/qt/display_check.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace quorvel::platform {
namespace {

// Sets (or, for nullopt, unsets) an environment variable for a scope.
class ScopedEnv {
 public:
  // The old value is copied into a string before the variable is changed, since the pointer from
  // getenv need not stay valid after setenv. If the variable was not set, old_ stays empty.
  ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) {
      ::setenv(name, value->c_str(), 1);
    } else {
      ::unsetenv(name);
    }
  }
  // Puts back the old value, or removes the variable if there was none, so one case leaves nothing
  // behind for the next.
  ~ScopedEnv() {
    if (old_) {
      ::setenv(name_, old_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }

 private:
  // Only the pointer is kept, so the name must outlive this object; the string literals used below
  // do.
  const char* name_;
  std::optional<std::string> old_;
};

TEST(DisplayCheck, ADisplayOrANamedPlatformIsNeeded) {
  struct Case {
    const char* why;
    std::optional<std::string> display, wayland, platform;
    std::vector<std::string> args;
    bool has;
  };
  const Case cases[] = {
      {"nothing", std::nullopt, std::nullopt, std::nullopt, {}, false},
      {"empty values", "", "", "", {}, false},
      {"X display", ":0", std::nullopt, std::nullopt, {}, true},
      {"Wayland", std::nullopt, "wayland-0", std::nullopt, {}, true},
      {"platform in the environment", std::nullopt, std::nullopt, "offscreen", {}, true},
      {"-platform argument", std::nullopt, std::nullopt, std::nullopt, {"-platform", "offscreen"}, true},
      {"other arguments only", std::nullopt, std::nullopt, std::nullopt, {"--device", "d"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    // All three variables are set or unset for every case, so the outcome does not depend on the
    // environment the tests are run from. They are restored at the end of each pass.
    ScopedEnv display("DISPLAY", c.display), wayland("WAYLAND_DISPLAY", c.wayland), platform("QT_QPA_PLATFORM", c.platform);
    std::vector<std::string> args = {"program"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    std::vector<char*> argv;
    // The pointers refer into the strings of args, so args must be complete before this loop and
    // stay unchanged until HasDisplay returns; growing it could move the strings.
    for (std::string& a : args) argv.push_back(a.data());
    EXPECT_EQ(HasDisplay(static_cast<int>(argv.size()), argv.data()), c.has);
  }
}

}  // namespace
}  // namespace quorvel::platform
