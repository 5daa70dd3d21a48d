// A user interface that passes messages on to another one unless it is
// muted: the title catalogue creates its titles through one, so that a
// header read twice for the same candidate file is reported only once.
#pragma once

#include <string>

#include "platform/user_interface.h"

namespace quorvel {

class ReportGate : public platform::IUserInterface {
 public:
  // target may be null (nothing is shown then); it must outlive the gate.
  explicit ReportGate(platform::IUserInterface* target) : target_(target) {}

  // While muted, every message box is swallowed and answered with OK.
  void SetMuted(bool muted) { muted_ = muted; }

  int MessageBox(const std::string& text, const std::string& caption, unsigned flags) override {
    if (muted_ || !target_) return platform::kIdOk;
    return target_->MessageBox(text, caption, flags);
  }

 private:
  platform::IUserInterface* target_;
  bool muted_ = false;
};

}  // namespace quorvel
