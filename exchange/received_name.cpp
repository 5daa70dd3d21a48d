/*
 * Reduces a path sent by the other device to a bare file name, refuses names unfit for the folder,
 * and joins accepted ones to it.
 */
#include "exchange/received_name.h"

#include "platform/code_page.h"

namespace quorvel::exchange {

std::u16string FileNameOf(std::u16string_view path) {
  const size_t slash = path.find_last_of(u'\\');
  // "A\B.x" gives "B.x"; a path ending in a backslash gives an empty name, which ReceivedFileName
  // refuses.
  return std::u16string(slash == std::u16string_view::npos ? path : path.substr(slash + 1));
}

std::optional<std::string> ReceivedFileName(std::u16string_view path) {
  const std::u16string name = FileNameOf(path);
  if (name.empty() || name == u"." || name == u"..") return std::nullopt;
  for (size_t i = 0; i < name.size(); ++i) {
    const char16_t c = name[i];
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) return std::nullopt;
    if (std::u16string_view(u"/:<>\"|?*").find(c) != std::u16string_view::npos) return std::nullopt;
    if (c >= 0xD800 && c <= 0xDBFF) {
      if (i + 1 == name.size() || name[i + 1] < 0xDC00 || name[i + 1] > 0xDFFF) return std::nullopt;
      // Steps over the low half, which would otherwise be refused as unpaired.
      ++i;
    } else if (c >= 0xDC00 && c <= 0xDFFF) {
      return std::nullopt;
    }
  }
  std::string utf8 = platform::Utf16ToUtf8(name);
  // Counted after conversion: 100 characters of three bytes each make 300 and are refused.
  if (utf8.size() > kMaxReceivedNameBytes) return std::nullopt;
  return utf8;
}

std::string PathInFolder(std::string folder, const std::string& name) {
  while (!folder.empty() && folder.back() == '\\') folder.pop_back();
  return folder + "\\" + name;
}

}  // namespace quorvel::exchange
