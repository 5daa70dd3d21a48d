// A book as the importer reads it, before it becomes a title: chapters of
// paragraphs of runs, with links and targets still named by the source's
// own keys ("DOC#ID" for an element, "DOC" for a document, held once in
// the book's key table), so that links that lead forward resolve once
// every chapter is read. Text is already in the device code page.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "import/key_table.h"
#include "maker/content_builder.h"

namespace quorvel::importer {

// A run is a small fixed record: its text lives in its chapter's text
// buffer, its key in the book's key table (a book holds every run until
// its last chapter is read).
struct ImportedRun {
  enum class Kind : uint8_t { kText, kLineBreak, kNumber, kLink, kTarget, kPicture };
  Kind kind = Kind::kText;
  uint8_t style = 0;       // kText: RunStyle bits (bold 1, underline 2, italic 4, reverse 8)
  bool hasColour = false;  // kText
  uint8_t detail = 0;      // kLink: 1 to an address outside the book (its key); kPicture: 0 image, 1 table
  uint32_t value = 0;      // kText: colour 0xRRGGBB; kLink, kTarget: key id; kPicture: record
  uint32_t text = 0;       // kText, kLink (what it shows): the bytes text..text+length of the chapter's text
  uint32_t length = 0;

  bool Web() const { return kind == Kind::kLink && detail != 0; }
};
static_assert(sizeof(ImportedRun) == 16);

inline constexpr uint8_t kStyleBold = 1;
inline constexpr uint8_t kStyleUnderline = 2;
inline constexpr uint8_t kStyleItalic = 4;
inline constexpr uint8_t kStyleReverse = 8;

// A paragraph is the chapter's runs firstRun..endRun.
struct ImportedParagraph {
  maker::Alignment align = maker::Alignment::kLeft;
  uint8_t indent = 0;    // percent of the width; 0 none
  bool hanging = false;  // the first line keeps the full width (a list item)
  bool rule = false;     // a horizontal rule, no runs
  maker::RuleKind ruleKind = maker::RuleKind::kFull;
  bool heading = false;  // an h1-h6
  uint32_t firstRun = 0;
  uint32_t endRun = 0;

  size_t RunCount() const { return endRun - firstRun; }
};

// A chapter in one piece: the runs of all its paragraphs in order in one
// vector, their texts in one buffer. Runs are added to the last paragraph.
struct ImportedChapter {
  std::string doc;    // the key of the document it comes from
  std::string name;   // its name in the contents, when the source names it
  std::string title;  // the document's <title>, a fallback name
  std::vector<ImportedParagraph> paragraphs;
  std::vector<ImportedRun> runs;
  std::string text;

  std::string_view Text(const ImportedRun& r) const { return std::string_view(text).substr(r.text, r.length); }
  const ImportedRun* begin(const ImportedParagraph& p) const { return runs.data() + p.firstRun; }
  const ImportedRun* end(const ImportedParagraph& p) const { return runs.data() + p.endRun; }

  // A new last paragraph with p's attributes and no runs.
  ImportedParagraph& AddParagraph(ImportedParagraph p = {});
  // r (its text, for a kText or kLink run, is bytes) at the end of the last paragraph.
  ImportedRun& AddRun(ImportedRun r, std::string_view bytes = {});
  // bytes after the text of r, a run of this chapter.
  void AppendText(ImportedRun& r, std::string_view bytes);
  // The room of growing given back, once the chapter is whole.
  void Compact();
};

// One entry of the source's contents (nav document or NCX).
struct ImportedEntry {
  std::string name;
  std::string key;  // where it leads; empty: nowhere (a heading)
  std::vector<ImportedEntry> children;
};

// What the import met and what it could not keep, for the summary.
struct ImportCounts {
  size_t nearestCharacters = 0;  // replaced by an equivalent
  size_t unknownCharacters = 0;  // became '?'
  size_t pictures = 0;
  size_t picturesUnsupported = 0;  // not PNG (JPEG, GIF, WebP, ...)
  size_t picturesSvg = 0;
  size_t picturesTooBig = 0;
  size_t picturesMissing = 0;
  size_t picturesOverLimit = 0;  // beyond the picture file's 1000 records
  size_t spineMissing = 0;       // spine items that name no document
  size_t spineRepeated = 0;      // spine items listed again
  size_t webLinksAsText = 0;     // formats 0-3 have no web links
  size_t linksUnresolved = 0;    // links to nothing the book holds, kept as text
  size_t contentsFlattened = 0;  // format 0: sections dropped
  bool cover = false;
};

struct ImportedBook {
  std::string name;  // code page bytes
  uint32_t titleId = 0;
  std::vector<ImportedChapter> chapters;
  std::vector<ImportedEntry> contents;
  KeyTable keys;  // of its links and targets; those some link or entry leads to are marked
  std::vector<std::vector<uint8_t>> pictures;
  std::vector<uint8_t> coverImage;  // PNG
  std::string coverCaption;
  std::string coverText;  // lines separated by '\n'
  ImportCounts counts;
};

}  // namespace quorvel::importer
