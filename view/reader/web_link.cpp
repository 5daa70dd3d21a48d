/*
 * Decides by prefix whether a link's address may be opened, and converts it to UTF-8 only once it
 * has passed. The checks run on the device bytes as stored.
 */
#include "view/reader/web_link.h"

#include <algorithm>
#include <cctype>

#include "platform/code_page.h"

namespace quorvel::reader {
namespace {

// Whether text starts with prefix, ASCII letters matched without regard to case.
bool StartsWithFolded(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() &&
         std::equal(prefix.begin(), prefix.end(), text.begin(), [](char p, char t) {
           // tolower is undefined for most negative values, which a plain char above 0x7F can be.
           return std::tolower(static_cast<unsigned char>(p)) == std::tolower(static_cast<unsigned char>(t));
         });
}

}  // namespace

std::optional<std::string> OpenableWebAddress(std::string_view deviceBytes) {
  if (std::any_of(deviceBytes.begin(), deviceBytes.end(),
                  [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; }))
    return std::nullopt;
  bool allowed = false;
  for (std::string_view prefix : {"http://", "https://", "mailto:"})
    allowed = allowed || (StartsWithFolded(deviceBytes, prefix) && deviceBytes.size() > prefix.size());
  if (!allowed) return std::nullopt;
  return platform::Utf16ToUtf8(platform::AnsiToWide(deviceBytes));
}

}  // namespace quorvel::reader
