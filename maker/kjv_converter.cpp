/*
 * Parses the plain text of the Bible into chapters and verses, then builds a title from them: a
 * contents tree, one content stream a chapter and two index lists. ParseChapters has to finish
 * first, because the later steps all refer to a chapter by its position in the vector it returns.
 * ChapterStream names each verse's link target "v" plus the verse number, and WordList writes the
 * same form into its entries, so the two must change together.
 */
#include "maker/kjv_converter.h"

#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "maker/content_builder.h"
#include "maker/maker_error.h"

namespace quorvel::maker {
namespace {

// Verse and chapter numbers stay strings of digits: they are shown and joined into names, never
// calculated with, so their size is not limited here.
struct Verse {
  std::string number;
  std::string text;
};

struct Chapter {
  std::string book;
  std::string number;
  std::vector<Verse> verses;
  std::string Name() const { return book + " " + number; }
};

bool IsDigits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// Matches the exact spelling. ConvertKjv files a book with any other name under the Old Testament.
bool IsNewTestament(const std::string& book) {
  static const std::unordered_set<std::string> books = {
      "Matthew",  "Mark",     "Luke",     "John",     "Acts",     "Romans",          "1 Corinthians",
      "2 Corinthians", "Galatians", "Ephesians", "Philippians", "Colossians", "1 Thessalonians",
      "2 Thessalonians", "1 Timothy", "2 Timothy", "Titus", "Philemon", "Hebrews", "James", "1 Peter",
      "2 Peter",  "1 John",   "2 John",   "3 John",   "Jude",     "Revelation",
  };
  return books.count(book) > 0;
}

// ASCII letters alone count, so an apostrophe or a byte above 0x7F ends a word: "Lord's" gives
// "Lord" and "s".
bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

[[noreturn]] void BadLine(size_t line, std::string_view text, const char* why) {
  throw MakerError("line " + std::to_string(line) + " (\"" + std::string(text.substr(0, 60)) + "\") " + why);
}

// Tells lines apart by indentation and by whether a blank line came before. After a blank,
// "Genesis 1" is a heading; "  1 In the beginning" is a verse wherever it stands; an unindented
// line straight after another line continues the last verse. afterBlank starts true so that the
// text may open with a heading.
std::vector<Chapter> ParseChapters(std::string_view text) {
  std::vector<Chapter> chapters;
  bool afterBlank = true;
  size_t lineNumber = 0;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    // A last line without a newline ends at the end of the text; pos then passes text.size() and
    // the loop stops.
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;
    ++lineNumber;
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.remove_suffix(1);
    if (line.empty()) {
      afterBlank = true;
      continue;
    }
    for (char c : line) {
      // Without the cast, bytes from 0x80 up would be negative where char is signed and be refused
      // as control characters. Tabs are refused too.
      if (static_cast<uint8_t>(c) < 0x20) BadLine(lineNumber, line, "holds a control character");
    }
    if (line.front() != ' ' && afterBlank) {
      // Searching from the right keeps numbered books whole: "1 Samuel 3" gives the book "1
      // Samuel" and the number "3".
      const size_t space = line.rfind(' ');
      if (space == std::string_view::npos || space == 0 || !IsDigits(line.substr(space + 1))) {
        BadLine(lineNumber, line, "is not a heading \"Book N\"");
      }
      chapters.push_back({std::string(line.substr(0, space)), std::string(line.substr(space + 1)), {}});
    } else if (line.front() == ' ') {
      while (!line.empty() && line.front() == ' ') line.remove_prefix(1);
      const size_t space = line.find(' ');
      if (chapters.empty()) BadLine(lineNumber, line, "is a verse before the first heading");
      // Trailing spaces are already gone, so a number with no text after it holds no space and is
      // refused here.
      if (space == std::string_view::npos || !IsDigits(line.substr(0, space))) {
        BadLine(lineNumber, line, "is not a verse \"N text\"");
      }
      chapters.back().verses.push_back({std::string(line.substr(0, space)), std::string(line.substr(space + 1))});
    } else {
      if (chapters.empty() || chapters.back().verses.empty()) {
        BadLine(lineNumber, line, "continues no verse");
      }
      // The line break stood between two words, so a space takes its place.
      chapters.back().verses.back().text += ' ';
      chapters.back().verses.back().text += line;
    }
    afterBlank = false;
  }
  if (chapters.empty()) throw MakerError("the text holds no chapters (no heading \"Book N\")");
  // Runs of spaces become one, however the lines were wrapped.
  for (Chapter& c : chapters) {
    for (Verse& v : c.verses) {
      std::string text;
      for (char ch : v.text) {
        // A space is kept if it follows a character other than a space, which also drops leading
        // ones.
        if (ch != ' ' || (!text.empty() && text.back() != ' ')) text += ch;
      }
      while (!text.empty() && text.back() == ' ') text.pop_back();
      v.text = std::move(text);
    }
  }
  return chapters;
}

// Writes chapter k: its caption, a paragraph for each verse and a closing line of links. The first
// chapter gets no backward link and the last no forward link; the gap between them is written when
// both exist. The neighbours' names come from the vector, so it must be complete before the first
// call.
std::string ChapterStream(const std::vector<Chapter>& chapters, size_t k) {
  const Chapter& c = chapters[k];
  ContentBuilder b(4);
  b.Caption(c.Name());
  for (const Verse& v : c.verses) {
    b.Paragraph().Target({"v" + v.number, "", 0}).Bold().Text(v.number).Plain().Text(" ").Text(v.text);
  }
  b.Paragraph().Align(Alignment::kCentre);
  if (k > 0) b.Link({"\xAB " + chapters[k - 1].Name(), "", "-1", "", kLinkKindOtherChapter});
  if (k > 0 && k + 1 < chapters.size()) b.Text("   ");
  if (k + 1 < chapters.size()) b.Link({chapters[k + 1].Name() + " \xBB", "", "+1", "", kLinkKindOtherChapter});
  return b.Finish();
}

// Words too common to be worth an index entry.
const std::unordered_set<std::string>& CommonWords() {
  // Held in lower case because WordList looks up the lower-cased key. Words below its minimum
  // length are dropped before the lookup.
  static const std::unordered_set<std::string> words = {
      "about",   "according", "after",  "again",   "against", "also",     "among",  "away",   "because", "been",
      "before",  "being",     "came",   "come",    "cometh",  "could",    "down",   "even",   "every",   "from",
      "hast",    "hath",      "have",   "here",    "into",    "like",     "made",   "make",   "many",    "more",
      "neither", "other",     "over",   "said",    "saith",   "shall",    "shalt",  "should", "such",    "than",
      "that",    "thee",      "their",  "them",    "then",    "there",    "thereof", "therefore", "these", "they",
      "this",    "those",     "thou",   "through", "unto",    "upon",     "very",   "went",   "were",    "what",
      "when",    "where",     "wherefore", "which", "while",  "whom",     "whose",  "will",   "with",    "would",
      "your",    "yourselves", "ourselves", "themselves", "himself", "herself", "itself", "myself", "thyself",
  };
  return words;
}

struct WordPlace {
  size_t chapter;
  // Points into the parsed chapters, which must not change or go away while the places are in use.
  const Verse* verse;
};

struct WordInfo {
  std::string shown;      // the form the index shows
  bool lowercase = false;  // seen in lower case
  std::vector<WordPlace> places;
};

// Collects words under a lower-case key, noting the first verse in each of the first chapters that
// hold them, then makes one entry a place. With chaptersPerWord at 0 no word gets an entry.
IndexListDescription WordList(const std::vector<Chapter>& chapters, const KjvOptions& options) {
  std::unordered_map<std::string, WordInfo> words;
  std::vector<std::string> order;  // keys by first occurrence, for a stable result
  for (size_t k = 0; k < chapters.size(); ++k) {
    for (const Verse& v : chapters[k].verses) {
      const std::string& t = v.text;
      for (size_t i = 0; i < t.size();) {
        if (!IsLetter(t[i])) {
          ++i;
          continue;
        }
        size_t j = i;
        while (j < t.size() && IsLetter(t[j])) ++j;
        if (j - i >= options.minLetters) {
          const std::string word = t.substr(i, j - i);
          std::string key = word;
          bool lower = true;
          for (char& c : key) {
            if (c >= 'A' && c <= 'Z') {
              c = static_cast<char>(c - 'A' + 'a');
              lower = false;
            }
          }
          if (!CommonWords().count(key)) {
            auto [it, fresh] = words.try_emplace(key);
            WordInfo& w = it->second;
            if (fresh) {
              order.push_back(key);
              w.shown = word;
            }
            if (lower) w.lowercase = true;
            // Chapters are visited in ascending order, so comparing with the last place is enough
            // to keep one place a chapter.
            if ((w.places.empty() || w.places.back().chapter != k) && w.places.size() < options.chaptersPerWord) {
              w.places.push_back({k, &v});
            }
          }
        }
        i = j;
      }
    }
  }
  IndexListDescription list{"Words", {}};
  for (const std::string& key : order) {
    const WordInfo& w = words.at(key);
    // A word seen in lower case anywhere is shown so: "Light" and later "light" give "light". One
    // that is always capitalised keeps its first form, so "LORD" followed by "Lord" stays "LORD".
    const std::string& shown = w.lowercase ? key : w.shown;
    for (const WordPlace& p : w.places) {
      list.entries.push_back({shown + " (" + chapters[p.chapter].Name() + ":" + p.verse->number + ")",
                              static_cast<uint16_t>(p.chapter), "v" + p.verse->number});
    }
  }
  // The whole entry name is compared as text, so among one word's entries "(Genesis 10:1)" comes
  // before "(Genesis 2:1)".
  SortIndexEntries(list.entries);
  return list;
}

}  // namespace

TitleDescription ConvertKjv(std::string_view text, const KjvOptions& options) {
  const std::vector<Chapter> chapters = ParseChapters(text);
  // Keeps the casts of chapter indexes to 16 bits, here and in WordList, from losing anything.
  if (chapters.size() > 32767) throw MakerError("the text holds more than 32767 chapters");

  TitleDescription d;
  d.name = "King James Bible";
  d.format = 4;
  d.titleId = 1611;
  d.coverCaption = "Authorized 1611";
  d.introText =
      "The Holy Bible, King James Version.\n\n"
      "Books are grouped into the Old and the New Testament; each chapter ends with links to the one "
      "before and the one after it.\n\n"
      "The Index navigator lists the books and, under Words, the chapters where a word occurs.";

  ContentsNode book = ContentsNode::Section(d.name);
  IndexListDescription books{"Books", {}};
  for (size_t k = 0; k < chapters.size(); ++k) {
    const Chapter& c = chapters[k];
    const char* testamentName = IsNewTestament(c.book) ? "New Testament" : "Old Testament";
    // A section opens whenever the testament differs from the last one opened, so text in the
    // usual order gives two; going back to the Old Testament would open another.
    if (book.children.empty() || book.children.back().name != testamentName) {
      book.children.push_back(ContentsNode::Section(testamentName));
    }
    // Taken after the push_back above, which may move the sections and leave an earlier reference
    // dangling.
    std::vector<ContentsNode>& testament = book.children.back().children;
    // A book's first chapter opens its section and supplies its entry in "Books". Only the
    // previous chapter is compared, so a book resumed after another one would be listed again.
    if (testament.empty() || k == 0 || chapters[k - 1].book != c.book) {
      testament.push_back(ContentsNode::Section(c.book));
      books.entries.push_back({c.book, static_cast<uint16_t>(k), ""});
    }
    testament.back().children.push_back(ContentsNode::Chapter(static_cast<uint16_t>(k), c.Name()));
    d.chapters.push_back(ChapterStream(chapters, k));
  }
  d.contents = {std::move(book)};
  // The index needs the books sorted by name, while the contents tree keeps the order of the text.
  SortIndexEntries(books.entries);
  d.lists = {std::move(books), WordList(chapters, options)};
  return d;
}

}  // namespace quorvel::maker
