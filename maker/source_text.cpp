#include "maker/source_text.h"

#include <cstdint>
#include <cstdio>

#include "maker/source_error.h"
#include "platform/code_page.h"

namespace quorvel::maker {
namespace {

std::string CodePoint(char16_t c) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>(c));
  return buf;
}

bool IsCommandChar(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

}  // namespace

std::string ToDeviceText(std::string_view utf8, int line) {
  const std::u16string wide = platform::Utf8ToUtf16(utf8);
  std::string out;
  out.reserve(wide.size());
  for (char16_t c : wide) {
    if (c == u'\t') c = u' ';
    if (c == 0xFFFD) throw SourceError(line, "the text is not valid UTF-8");
    if (c < 0x20 || c == 0x7F) throw SourceError(line, "control character " + CodePoint(c) + " in the text");
    const uint8_t b = platform::WideCharToAnsi(c);
    if (b == '?' && c != u'?') {
      throw SourceError(line, "character " + CodePoint(c) + " has no byte in the device code page (Windows-1252)");
    }
    out.push_back(static_cast<char>(b));
  }
  return out;
}

std::string InlineText(std::string_view utf8, int line) {
  std::string out;
  std::string plain;  // UTF-8 not yet converted
  const auto flush = [&] {
    out += ToDeviceText(plain, line);
    plain.clear();
  };
  for (size_t i = 0; i < utf8.size(); ++i) {
    const char c = utf8[i];
    if (c == '{' || c == '}') {
      throw SourceError(line, std::string("a bare '") + c + "' in the text (write \\" + c + " for the character)");
    }
    if (c != '\\') {
      plain.push_back(c);
      continue;
    }
    if (i + 1 == utf8.size()) throw SourceError(line, "a backslash at the end of the text (write \\\\ for one)");
    const char next = utf8[i + 1];
    if (next == '\\' || next == '{' || next == '}' || next == '%') {
      plain.push_back(next);
      ++i;
      continue;
    }
    size_t end = i + 1;
    while (end < utf8.size() && IsCommandChar(utf8[end])) ++end;
    if (end == i + 1) throw SourceError(line, std::string("unknown escape \\") + next);
    // Inline commands (styles, links, ...) are looked up here.
    flush();
    throw SourceError(line, "unknown command \\" + std::string(utf8.substr(i + 1, end - i - 1)));
  }
  flush();
  return out;
}

}  // namespace quorvel::maker
