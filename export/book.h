// A title made ready for export: what a book format (EPUB, HTML, plain
// text) needs of it, decoded, in reading order, with every link resolved.
//
// Text is UTF-8, converted from the device code page and cleaned of
// characters that XML cannot hold (see CleanText). A Book is built by
// ReadBook (export/book_reader.h) and only read by the writers.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel::exporter {

// Style bits of a run, as the reader's style byte holds them.
enum RunStyle : uint8_t {
  kRunBold = 1,
  kRunUnderline = 2,
  kRunItalic = 4,
  kRunReverse = 8,
};

// Where a link leads, once resolved against the exported titles.
struct LinkDestination {
  enum class Kind {
    kPlace,       // a chapter (and target) of an exported title
    kWeb,         // a web address (href holds it, made a valid URL)
    kOtherTitle,  // a title that is not exported: shown as text with its name
    kNowhere,     // nothing the reader could go to: shown as text
  };
  Kind kind = Kind::kNowhere;
  size_t title = 0;       // kPlace: index into Book::titles
  size_t chapter = 0;     // kPlace: index into that title's chapters
  std::string targetId;   // kPlace: the target's element id; empty = the chapter's start
  std::string href;       // kWeb
  std::string titleName;  // kOtherTitle: the name (or "#ID" when unknown)
};

// One item of a block's content, in text order. Links are a start and an
// end item around the items they cover; they never cross a block.
struct Inline {
  enum class Kind {
    kText,       // text in style/colour
    kNumber,     // an automatic number (number)
    kTarget,     // a link target: the element id (text)
    kLinkStart,  // a link: index into BookChapter::links (number)
    kLinkEnd,
    kPicture,    // a picture anchor: number = record in the picture file, pictureKind its kind digit
    kNote,       // a note of the device: index into BookChapter::notes (number)
  };
  Kind kind = Kind::kText;
  std::string text;
  uint8_t style = 0;        // RunStyle bits
  bool hasColour = false;   // false: the default colour
  uint32_t colour = 0;      // 0xRRGGBB
  uint32_t number = 0;
  uint8_t pictureKind = 0;
};

enum class Alignment { kLeft, kCentre, kRight };

// A paragraph, or a line block that an indent start began, or a rule.
struct Block {
  Alignment align = Alignment::kLeft;
  // The block stands in by this many percent of the width (0-100).
  int indent = 0;
  // A hanging block: its first line keeps the full width, later lines
  // stand in by `indent`.
  bool hanging = false;
  // The block ends in a horizontal rule of this kind (0xDD-0xE2), 0 when not.
  uint8_t rule = 0;
  // The block ends in a line break, not a paragraph end: no space below it.
  bool lineBreak = false;
  std::vector<Inline> items;
};

// An annotation or bookmark of the device, kept beside its place.
struct Note {
  enum class Kind { kAnnotation, kBookmark };
  Kind kind = Kind::kAnnotation;
  std::string text;         // annotation text, or bookmark description
  std::string detail;       // bookmark: its note
  std::string category;     // bookmark: its category name
};

struct BookChapter {
  uint16_t index = 0;        // chapter index k in the title
  std::string id;            // element id of the chapter's start, unique in the book
  std::string name;          // contents name, else the caption
  std::string heading;       // the caption, else the name
  bool hidden = false;       // not in the contents tree
  std::vector<Block> blocks;
  std::vector<LinkDestination> links;
  std::vector<Note> notes;
};

// One item of the contents tree, naming chapters by their position in
// BookTitle::chapters.
struct ContentsNode {
  std::string name;
  bool isSection = false;
  size_t chapter = 0;  // chapters: index into BookTitle::chapters
  std::vector<ContentsNode> children;
};

struct IndexListEntry {
  std::string name;
  LinkDestination destination;  // kPlace or kNowhere
};

// An index list. Its entries are here when the Book holds them (ReadBook);
// else its source reads them when a writer walks them (IndexEntries).
struct IndexListPage {
  std::string name;
  std::string id;  // element id, unique in the book
  std::vector<IndexListEntry> entries;
};

// Gets each entry of a walk over a list with its position in the list.
using IndexEntryVisitor = std::function<void(size_t position, const IndexListEntry& entry)>;

struct BookTitle {
  std::string name;
  uint32_t titleId = 0;
  std::string id;  // element id prefix, unique in the book
  std::vector<ContentsNode> contents;
  std::vector<BookChapter> chapters;  // contents order, then the hidden ones
  std::vector<IndexListPage> lists;
  // The cover (format 4): caption, introduction lines, and the picture as
  // its PNG bytes (empty when the title has none).
  std::string coverCaption;
  std::vector<std::string> introLines;
  std::vector<uint8_t> coverPng;
  // The pictures the chapters' anchors name, by record number of the
  // title's picture file, as PNG bytes; an anchor whose record is missing
  // shows as a placeholder.
  std::map<uint32_t, std::vector<uint8_t>> pictures;
};

// Where the chapters' content (blocks, links, notes) and the index lists'
// entries come from when the Book holds only what the other chapters and
// the contents need of them (OpenBook in export/book_reader.h): each
// chapter is decoded when a writer asks for it, and a list's entries are
// read one at a time as a writer walks them, so a book's memory is bounded
// by its largest chapter, not by the book.
class ChapterSource {
 public:
  virtual ~ChapterSource() = default;
  // Chapter c of title t, whole. Throws ExportError as ReadBook does.
  virtual BookChapter Load(size_t t, size_t c) = 0;
  // The entry count of list l of title t.
  virtual size_t ListSize(size_t t, size_t l) const = 0;
  // Gives visit the entries of list l of title t at `positions` (ascending,
  // each below ListSize), or all of them when positions is null, in order.
  // Throws ExportError as ReadBook does.
  virtual void ReadListEntries(size_t t, size_t l, const std::vector<size_t>* positions,
                               const IndexEntryVisitor& visit) = 0;
};

struct Book {
  std::vector<BookTitle> titles;
  // Null when every chapter's content is in `titles` (ReadBook).
  std::shared_ptr<ChapterSource> source;
  // What the book says of itself: its language (a BCP 47 tag,
  // IsLanguageTag), its author (none when empty) and its title (empty:
  // the titles' own names).
  std::string language = "en";
  std::string author;
  std::string title;
};

// Chapter c of title t of a book, whole: the one the book holds, or the
// one its source decodes, kept while this lives.
class LoadedChapter {
 public:
  LoadedChapter(const Book& book, size_t t, size_t c);
  const BookChapter& operator*() const { return *chapter_; }
  const BookChapter* operator->() const { return chapter_; }

 private:
  std::optional<BookChapter> loaded_;
  const BookChapter* chapter_ = nullptr;
};

// The entries of one index list, walked in the list's order: those its
// page holds, or those the book's source reads, one at a time. The page
// (or book) must outlive this.
class IndexEntries {
 public:
  explicit IndexEntries(const IndexListPage& held) : held_(&held) {}
  // List l of title t of the book.
  IndexEntries(const Book& book, size_t t, size_t l);

  size_t size() const;
  void ForEach(const IndexEntryVisitor& visit) const;
  // The entries at positions (ascending, each below size()) only.
  void ForEach(const std::vector<size_t>& positions, const IndexEntryVisitor& visit) const;

 private:
  const IndexListPage* held_ = nullptr;  // null: source_ reads them
  ChapterSource* source_ = nullptr;
  size_t t_ = 0, l_ = 0;
};

// Whether tag is a well-formed BCP 47 language tag ("en", "de-CH",
// "zh-Hant-TW", "sr-Latn-RS", "en-x-kjv"): letters, digits and hyphens in
// the subtags the grammar allows, in its order.
bool IsLanguageTag(std::string_view tag);

// The book's title: Book::title, else the first title's name, else
// "Untitled".
std::string BookName(const Book& book);

}  // namespace quorvel::exporter
