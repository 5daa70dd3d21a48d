// The clipboard service: Unicode text, opened around each use.
#pragma once

#include <string>
#include <string_view>

namespace quorvel::platform {

class IClipboard {
 public:
  virtual ~IClipboard() = default;
  // False when another program holds the clipboard.
  virtual bool Open() = 0;
  virtual void Close() = 0;
  // Removes everything on the clipboard (open only).
  virtual bool Empty() = 0;
  // The Unicode text on the clipboard; empty when it holds none.
  virtual std::u16string GetUnicodeText() = 0;
  // Replaces the Unicode text; false when it cannot be put there.
  virtual bool SetUnicodeText(std::u16string_view text) = 0;
};

}  // namespace quorvel::platform
