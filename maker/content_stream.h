// Building a chapter's content stream from its parts: the caption between
// two 0x01 bytes, each paragraph after a 0x02 (the reader drops the first
// one), and the end code 0x03.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quorvel::maker {

inline constexpr char kCaptionCode = '\x01';
inline constexpr char kParagraphCode = '\x02';
inline constexpr char kEndCodeChar = '\x03';

// Paragraph bytes are copied as they are (they may hold display codes).
inline std::string MakeChapterStream(std::string_view caption, const std::vector<std::string>& paragraphs) {
  std::string s;
  if (!caption.empty()) {
    s += kCaptionCode;
    s += caption;
    s += kCaptionCode;
  }
  for (const std::string& p : paragraphs) {
    s += kParagraphCode;
    s += p;
  }
  s += kEndCodeChar;
  return s;
}

}  // namespace quorvel::maker
