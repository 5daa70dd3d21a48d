// A user interface for tests: records every message box shown and hands out
// scripted answers; each test fixture decides what a box without an answer
// gets.
#pragma once

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "platform/user_interface.h"

namespace quorvel::testing {

class MessageBoxScript : public platform::IUserInterface {
 public:
  struct Shown {
    std::string text;
    unsigned flags;
  };
  std::vector<std::string> Texts() const {
    std::vector<std::string> t;
    for (const Shown& s : shown) t.push_back(s.text);
    return t;
  }
  std::deque<int> answers;
  std::vector<Shown> shown;

 protected:
  void Record(const std::string& text, unsigned flags) { shown.push_back({text, flags}); }
  // The next scripted answer, taken off the list; none when it is empty.
  std::optional<int> NextAnswer() {
    if (answers.empty()) return std::nullopt;
    const int a = answers.front();
    answers.pop_front();
    return a;
  }
};

}  // namespace quorvel::testing
