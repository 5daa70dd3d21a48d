// The clipboard on Qt: the application's QClipboard, as Unicode text.
// Opening always succeeds while a QGuiApplication exists.
#pragma once

#include "platform/clipboard.h"

namespace quorvel::platform {

class QtClipboard : public IClipboard {
 public:
  bool Open() override;
  void Close() override {}
  bool Empty() override;
  std::u16string GetUnicodeText() override;
  bool SetUnicodeText(std::u16string_view text) override;
};

}  // namespace quorvel::platform
