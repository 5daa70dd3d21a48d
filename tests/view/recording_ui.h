// A user interface that records every message box and answers OK.
#pragma once

#include <string>
#include <vector>

#include "platform/user_interface.h"

namespace quorvel::testing {

class RecordingUi : public platform::IUserInterface {
 public:
  int MessageBox(const std::string& text, const std::string&, unsigned) override {
    messages.push_back(text);
    return platform::kIdOk;
  }
  std::vector<std::string> messages;
};

}  // namespace quorvel::testing
