#include "export/index_pages.h"

#include <algorithm>
#include <cstdint>
#include <map>

namespace quorvel::exporter {
namespace {

// The first code point of UTF-8 text and the bytes it takes; a malformed
// start counts as one byte of no letter.
std::pair<char32_t, size_t> FirstCodePoint(const std::string& s, size_t at = 0) {
  const auto b = [&](size_t i) { return static_cast<unsigned char>(s[at + i]); };
  const size_t left = s.size() - at;
  if (left == 0) return {0, 0};
  const unsigned char c = b(0);
  if (c < 0x80) return {c, 1};
  size_t n = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 0;
  if (n == 0 || n > left) return {0xFFFD, 1};
  char32_t cp = c & (0x7F >> n);
  for (size_t i = 1; i < n; ++i) {
    if ((b(i) & 0xC0) != 0x80) return {0xFFFD, 1};
    cp = cp << 6 | (b(i) & 0x3F);
  }
  return {cp, n};
}

std::string Utf8(char32_t cp) {
  std::string out;
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | cp >> 6);
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | cp >> 12);
    out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | cp >> 18);
    out += static_cast<char>(0x80 | (cp >> 12 & 0x3F));
    out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
  return out;
}

// The first two characters of a name as a part's label shows them: the
// letter, then the second in lower case when it is an ASCII capital.
std::string Prefix(const std::string& name) {
  const size_t first = FirstCodePoint(name).second;
  const std::string letter = IndexLetter(name);
  std::string second = name.substr(first, FirstCodePoint(name, first).second);
  if (second.size() == 1 && second[0] >= 'A' && second[0] <= 'Z') second[0] = static_cast<char>(second[0] - 'A' + 'a');
  return (letter == "#" ? name.substr(0, first) : letter) + second;
}

// A letter's entries: their size, then its pages. A letter too large for
// one page is cut into parts of about equal size: as many parts as the
// budget asks, each filled up to its share (plus one entry, so no part is
// left over), never over the budget.
struct Letter {
  std::string label;
  size_t count = 0;
  size_t bytes = 0;
  size_t largest = 0;
  bool cut = false;
  size_t cap = 0;     // cut: the most a part takes
  size_t filled = 0;  // cut: what the last part takes so far
  std::vector<IndexLetterPage> pages;
};

// What the walk keeps of one entry.
struct EntrySize {
  uint32_t letter = 0;  // index into the letters
  uint32_t bytes = 0;
};

}  // namespace

std::string IndexLetter(const std::string& name) {
  const char32_t cp = FirstCodePoint(name).first;
  if (cp < 0x80) {
    if (cp >= 'a' && cp <= 'z') return std::string(1, static_cast<char>(cp - 'a' + 'A'));
    if (cp >= 'A' && cp <= 'Z') return std::string(1, static_cast<char>(cp));
    return "#";
  }
  if (cp < 0xC0 || cp == 0xD7 || cp == 0xF7 || cp == 0xFFFD) return "#";  // signs, no letter
  if (cp >= 0xE0 && cp <= 0xFE && cp != 0xF7) return Utf8(cp - 0x20);   // à-þ to À-Þ
  if (cp == 0xFF) return Utf8(0x178);                                    // ÿ to Ÿ
  return Utf8(cp);
}

std::vector<IndexLetterPage> SplitIndexList(const IndexEntries& entries, size_t budget,
                                            const std::function<size_t(const IndexListEntry&)>& entryBytes) {
  budget = std::max<size_t>(budget, 1);
  std::vector<Letter> letters;
  std::map<std::string, size_t> byLabel;
  std::vector<EntrySize> sizes;
  sizes.reserve(entries.size());
  size_t total = 0;
  entries.ForEach([&](size_t, const IndexListEntry& e) {
    std::string label = IndexLetter(e.name);
    auto [at, added] = byLabel.emplace(label, letters.size());
    if (added) letters.emplace_back().label = std::move(label);
    Letter& letter = letters[at->second];
    const size_t bytes = std::min<size_t>(entryBytes(e), UINT32_MAX);
    ++letter.count;
    letter.bytes += bytes;
    letter.largest = std::max(letter.largest, bytes);
    total += bytes;
    sizes.push_back({static_cast<uint32_t>(at->second), static_cast<uint32_t>(bytes)});
  });
  std::vector<IndexLetterPage> pages;
  if (total <= budget) return pages;
  for (Letter& letter : letters) {
    letter.cut = letter.bytes > budget;
    const size_t parts = (letter.bytes + budget - 1) / budget;
    letter.cap = std::min(budget, (letter.bytes + parts - 1) / parts + letter.largest);
    if (!letter.cut) letter.pages.push_back({letter.label, {}});
    if (!letter.cut) letter.pages.back().entries.reserve(letter.count);
  }
  std::vector<size_t> ends;  // the first and last entry of every part
  for (size_t position = 0; position < sizes.size(); ++position) {
    Letter& letter = letters[sizes[position].letter];
    const size_t bytes = sizes[position].bytes;
    if (letter.cut && (letter.pages.empty() || letter.filled + bytes > letter.cap)) {
      if (!letter.pages.empty()) ends.push_back(letter.pages.back().entries.back());
      ends.push_back(position);
      letter.pages.emplace_back();
      letter.filled = 0;
    }
    letter.pages.back().entries.push_back(position);
    letter.filled += bytes;
  }
  for (const Letter& letter : letters) {
    if (letter.cut) ends.push_back(letter.pages.back().entries.back());
  }
  // The parts' labels: their first and last entry's first characters.
  std::sort(ends.begin(), ends.end());
  ends.erase(std::unique(ends.begin(), ends.end()), ends.end());
  std::map<size_t, std::string> prefixes;
  if (!ends.empty()) {
    entries.ForEach(ends, [&](size_t position, const IndexListEntry& e) { prefixes[position] = Prefix(e.name); });
  }
  for (Letter& letter : letters) {
    for (IndexLetterPage& page : letter.pages) {
      page.entries.shrink_to_fit();
      if (letter.cut) {
        const std::string& first = prefixes.at(page.entries.front());
        const std::string& last = prefixes.at(page.entries.back());
        page.label = letter.label + " (" + (first == last ? first : first + "\xE2\x80\x93" + last) + ")";  // en dash
      }
      pages.push_back(std::move(page));
    }
  }
  return pages;
}

}  // namespace quorvel::exporter
