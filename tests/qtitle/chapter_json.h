// Reading what `qtitle chapter --json` prints, for tests that compare
// chapters: one string field, and the words of a text.
#pragma once

#include <cctype>
#include <regex>
#include <string>
#include <vector>

namespace quorvel::qtitle::testing {

// The first string field called name, still escaped as JSON writes it.
inline std::string Field(const std::string& json, const std::string& name) {
  std::smatch m;
  const std::regex re("\"" + name + "\": \"((?:[^\"\\\\]|\\\\.)*)\"");
  return std::regex_search(json, m, re) ? m[1].str() : "";
}

// The runs of ASCII letters and digits of a text; everything else (spaces,
// punctuation, characters beyond ASCII, JSON escapes) separates them.
inline std::vector<std::string> Words(const std::string& text) {
  std::vector<std::string> words;
  std::string w;
  for (size_t i = 0; i <= text.size(); ++i) {
    const char c = i < text.size() ? text[i] : ' ';
    // JSON escapes (\u0019 and the like) split words and are no words.
    if (c == '\\' && i + 1 < text.size()) {
      i += text[i + 1] == 'u' ? 5 : 1;
      if (!w.empty()) words.push_back(w);
      w.clear();
      continue;
    }
    if (std::isalnum(static_cast<unsigned char>(c))) {
      w += c;
    } else if (!w.empty()) {
      words.push_back(w);
      w.clear();
    }
  }
  return words;
}

}  // namespace quorvel::qtitle::testing
