/*
 * Turns source bytes of unknown encoding into UTF-8, and UTF-8 into single-byte code page text.
 * Both steps share one strict UTF-8 decoder: the file reader uses it to tell UTF-8 from code page
 * text, the converter to walk a string character by character. A character outside ASCII is tried
 * on the code page first and reaches the equivalents only when that gives no usable byte. The two
 * counters belong to the converter object and add up over its calls.
 */
#include "import/device_text.h"

#include "platform/code_page.h"

namespace quorvel::importer {
namespace {

// Base letters of U+0100-U+017F (Latin Extended-A); the few the code page
// holds (OE, S and Z with caron, Y with diaeresis) never reach this table.
constexpr char kLatinExtendedA[] =
    "AaAaAa" "CcCcCcCc" "DdDd" "EeEeEeEeEe" "GgGgGgGg" "HhHh" "IiIiIiIiIiIi" "Jj" "Kkk" "LlLlLlLlLl" "NnNnNn" "n" "Nn"
    "OoOoOo" "Oo" "RrRrRr" "SsSsSsSs" "TtTtTt" "UuUuUuUuUuUu" "Ww" "YyY" "ZzZzZz" "s";
// The table is indexed by c - 0x100, so one letter too few would shift all that follow: U+0141
// reads index 0x41, an 'L'.
static_assert(sizeof kLatinExtendedA - 1 == 0x80, "one letter per character");

// The nearest code page text for a character the code page lacks; nullptr
// when there is none. An empty string drops the character.
const char* Nearest(char32_t c) {
  switch (c) {
    case 0x2010: case 0x2011: case 0x2012: case 0x2043: case 0x2212: case 0x2027: return "-";
    case 0x2015: return "\x97";
    case 0x2032: case 0x201B: return "'";
    case 0x2033: case 0x201F: case 0x2036: return "\"";
    case 0x2035: return "`";
    case 0x2024: return ".";
    case 0x2025: return "..";
    case 0x2044: case 0x2215: return "/";
    case 0x2190: return "<-";
    case 0x2192: return "->";
    case 0x2194: return "<->";
    case 0x21D2: return "=>";
    case 0x2264: return "<=";
    case 0x2265: return ">=";
    case 0x2260: return "!=";
    case 0x2248: return "~";
    case 0x2217: case 0x2731: return "*";
    case 0x2713: case 0x2714: return "v";
    case 0x25CF: case 0x25E6: case 0x2219: return "\x95";
    case 0x2116: return "No.";
    case 0x2153: return "1/3";
    case 0x2154: return "2/3";
    case 0xFB00: return "ff";
    case 0xFB01: return "fi";
    case 0xFB02: return "fl";
    case 0xFB03: return "ffi";
    case 0xFB04: return "ffl";
    case 0x200B: case 0x200C: case 0x200D: case 0x2060: case 0xFEFF: case 0x200E: case 0x200F: return "";
    default: break;
  }
  if ((c >= 0x2000 && c <= 0x200A) || c == 0x202F || c == 0x205F || c == 0x3000) return " ";
  if (c >= 0x0300 && c <= 0x036F) return "";  // combining marks: the base letter stays
  if (c >= 0x0100 && c <= 0x017F) {
    // The result points into this buffer, which the next such call on the thread overwrites, so
    // the caller must copy the text at once, as Convert does.
    static thread_local char one[2] = {0, 0};
    one[0] = kLatinExtendedA[c - 0x100];
    return one;
  }
  if (c == 0x0218 || c == 0x021A) return c == 0x0218 ? "S" : "T";
  if (c == 0x0219 || c == 0x021B) return c == 0x0219 ? "s" : "t";
  return nullptr;
}

// Decodes one UTF-8 sequence at s[i]; returns false (and advances by one)
// when it is malformed.
bool NextUtf8(std::string_view s, size_t& i, char32_t& c) {
  const auto b = [&](size_t k) { return static_cast<uint8_t>(s[k]); };
  const uint8_t lead = b(i);
  int n = 0;
  if (lead < 0x80) {
    c = lead;
    ++i;
    return true;
  }
  // 0xC0 and 0xC1 could only start overlong forms, and 0xF5 upwards only values above U+10FFFF, so
  // none of them counts as a lead byte.
  if (lead >= 0xC2 && lead <= 0xDF) {
    n = 1;
    c = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    n = 2;
    c = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    n = 3;
    c = lead & 0x07;
  } else {
    ++i;
    return false;
  }
  for (int k = 1; k <= n; ++k) {
    // A broken sequence costs one byte, not the whole attempt: E2 82 followed by 'a' fails twice,
    // once per byte, and the 'a' is then read normally.
    if (i + k >= s.size() || (b(i + k) & 0xC0) != 0x80) {
      ++i;
      return false;
    }
    c = (c << 6) | (b(i + k) & 0x3F);
  }
  const bool overlong = (n == 2 && c < 0x800) || (n == 3 && c < 0x10000);
  if (overlong || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
    ++i;
    return false;
  }
  i += n + 1;
  return true;
}

std::string Utf16ToUtf8Bytes(std::string_view bytes, bool bigEndian) {
  std::u16string wide;
  wide.reserve(bytes.size() / 2);
  // A last odd byte has no partner and is dropped. In little-endian order 41 00 gives U+0041.
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
    const auto hi = static_cast<uint8_t>(bytes[bigEndian ? i : i + 1]);
    const auto lo = static_cast<uint8_t>(bytes[bigEndian ? i + 1 : i]);
    wide += static_cast<char16_t>(hi << 8 | lo);
  }
  return platform::Utf16ToUtf8(wide);
}

}  // namespace

bool IsValidUtf8(std::string_view bytes) {
  size_t i = 0;
  char32_t c = 0;
  while (i < bytes.size()) {
    if (!NextUtf8(bytes, i, c)) return false;
  }
  return true;
}

std::string TextFileToUtf8(std::string_view bytes) {
  if (bytes.substr(0, 3) == "\xEF\xBB\xBF") return std::string(bytes.substr(3));
  if (bytes.substr(0, 2) == "\xFF\xFE") return Utf16ToUtf8Bytes(bytes.substr(2), false);
  if (bytes.substr(0, 2) == "\xFE\xFF") return Utf16ToUtf8Bytes(bytes.substr(2), true);
  // Comes after the byte order marks and before the code page, since almost any bytes could be
  // read as code page text.
  if (IsValidUtf8(bytes)) return std::string(bytes);
  return platform::Utf16ToUtf8(platform::AnsiToWide(bytes));
}

std::string DeviceText::Convert(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  size_t i = 0;
  while (i < utf8.size()) {
    // Printable ASCII, most of any text, as it is.
    const size_t run = i;
    while (i < utf8.size() && static_cast<uint8_t>(utf8[i]) >= 0x20 && static_cast<uint8_t>(utf8[i]) < 0x80) ++i;
    if (i > run) {
      out.append(utf8.substr(run, i - run));
      continue;
    }
    char32_t c = 0;
    if (!NextUtf8(utf8, i, c)) {
      out += '?';
      ++unknown_;
      continue;
    }
    if (c < 0x20) {
      // Tabs and line ends become spaces to keep words apart; neither they nor the dropped
      // controls touch the counters.
      if (c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v') out += ' ';
      continue;
    }
    if (c < 0x80) {
      out += static_cast<char>(c);
      continue;
    }
    // '?' doubles as the sign for no mapping. Characters above U+FFFF do not fit a char16_t and
    // get it directly.
    const uint8_t byte = c < 0x10000 ? platform::WideCharToAnsi(static_cast<char16_t>(c)) : '?';
    // The five bytes the code page leaves undefined (and its C1 controls) are no text.
    if (byte != '?' && byte >= 0xA0) {
      out += static_cast<char>(byte);
      continue;
    }
    if (byte != '?' && byte >= 0x80 && byte != 0x81 && byte != 0x8D && byte != 0x8F && byte != 0x90 && byte != 0x9D) {
      out += static_cast<char>(byte);
      continue;
    }
    // An empty string is not nullptr, so a dropped zero-width character counts as nearest, not as
    // unknown.
    if (const char* near = Nearest(c)) {
      out += near;
      ++nearest_;
    } else {
      out += '?';
      ++unknown_;
    }
  }
  return out;
}

}  // namespace quorvel::importer
