/*
 * Gives the writers one way to reach a book's content, whether the Book holds it or its source
 * decodes it on demand, and checks language tags. Book::source decides the path: when it is set,
 * chapters and list entries come from it, otherwise from the vectors in Book::titles.
 * IsLanguageTag splits a tag at its hyphens and moves one index forward through the parts, so the
 * order of its checks is the order of the grammar.
 */
#include <cctype>
#include <vector>

#include "export/book.h"

namespace quorvel::exporter {

LoadedChapter::LoadedChapter(const Book& book, size_t t, size_t c) {
  if (book.source) {
    loaded_ = book.source->Load(t, c);
    // Points into this object's own loaded_, so the pointer holds only while this object lives and
    // stays in place.
    chapter_ = &*loaded_;
  } else {
    chapter_ = &book.titles.at(t).chapters.at(c);
  }
}

IndexEntries::IndexEntries(const Book& book, size_t t, size_t l) : t_(t), l_(l) {
  if (book.source) {
    source_ = book.source.get();
  } else {
    held_ = &book.titles.at(t).lists.at(l);
  }
}

size_t IndexEntries::size() const { return held_ ? held_->entries.size() : source_->ListSize(t_, l_); }

void IndexEntries::ForEach(const IndexEntryVisitor& visit) const {
  if (!held_) return source_->ReadListEntries(t_, l_, nullptr, visit);
  for (size_t i = 0; i < held_->entries.size(); ++i) visit(i, held_->entries[i]);
}

void IndexEntries::ForEach(const std::vector<size_t>& positions, const IndexEntryVisitor& visit) const {
  if (!held_) return source_->ReadListEntries(t_, l_, &positions, visit);
  for (size_t i : positions) visit(i, held_->entries.at(i));
}

namespace {

// Taking each byte as unsigned char keeps it non-negative, as the <cctype> functions require. An
// empty string passes, so the callers check the length.
bool AllOf(std::string_view s, int (*is)(int)) {
  for (unsigned char c : s) {
    if (!is(c)) return false;
  }
  return true;
}

bool Alpha(std::string_view s, size_t min, size_t max) {
  return s.size() >= min && s.size() <= max && AllOf(s, [](int c) { return std::isalpha(c) && c < 0x80 ? 1 : 0; });
}
bool Digits(std::string_view s, size_t n) {
  return s.size() == n && AllOf(s, [](int c) { return std::isdigit(c) && c < 0x80 ? 1 : 0; });
}
bool Alnum(std::string_view s, size_t min, size_t max) {
  return s.size() >= min && s.size() <= max && AllOf(s, [](int c) { return std::isalnum(c) && c < 0x80 ? 1 : 0; });
}

}  // namespace

// langtag = language ["-" script] ["-" region] *("-" variant)
//           *("-" extension) ["-" privateuse], or privateuse alone.
bool IsLanguageTag(std::string_view tag) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  while (true) {
    const size_t dash = tag.find('-', start);
    // An empty tag or a doubled hyphen gives an empty part, which no check below accepts. There is
    // at least one part, so parts[0] exists.
    parts.push_back(tag.substr(start, dash == std::string_view::npos ? std::string_view::npos : dash - start));
    if (dash == std::string_view::npos) break;
    start = dash + 1;
  }
  size_t i = 0;
  auto privateUse = [&]() {
    if (i + 1 >= parts.size()) return false;  // "x" needs a subtag
    for (++i; i < parts.size(); ++i) {
      if (!Alnum(parts[i], 1, 8)) return false;
    }
    return true;
  };
  auto isX = [&](size_t k) { return parts[k].size() == 1 && (parts[k][0] == 'x' || parts[k][0] == 'X'); };
  if (isX(0)) return privateUse();
  if (Alpha(parts[0], 2, 3)) {
    ++i;
    for (int ext = 0; ext < 3 && i < parts.size() && Alpha(parts[i], 3, 3); ++ext) ++i;  // extlang
  } else if (Alpha(parts[0], 4, 8)) {
    ++i;
  } else {
    return false;
  }
  if (i < parts.size() && Alpha(parts[i], 4, 4)) ++i;                                // script
  if (i < parts.size() && (Alpha(parts[i], 2, 2) || Digits(parts[i], 3))) ++i;      // region
  // A four-character variant must begin with a digit: in "de-1996" the part fails as script and
  // region and is taken here.
  while (i < parts.size() && (Alnum(parts[i], 5, 8) ||
                              (parts[i].size() == 4 && std::isdigit(static_cast<unsigned char>(parts[i][0])) &&
                               Alnum(parts[i], 4, 4)))) {
    ++i;  // variants
  }
  while (i < parts.size() && parts[i].size() == 1 && Alnum(parts[i], 1, 1) && !isX(i)) {
    ++i;  // an extension: a singleton, then subtags of 2-8
    if (i >= parts.size() || !Alnum(parts[i], 2, 8)) return false;
    while (i < parts.size() && Alnum(parts[i], 2, 8)) ++i;
  }
  if (i < parts.size() && isX(i)) return privateUse();
  // A part left over was out of order: "de-CH-Latn" stops at i = 2 of 3.
  return i == parts.size();
}

std::string BookName(const Book& book) {
  if (!book.title.empty()) return book.title;
  if (!book.titles.empty() && !book.titles.front().name.empty()) return book.titles.front().name;
  return "Untitled";
}

}  // namespace quorvel::exporter
