// A book as the importer reads it, before it becomes a title: chapters of
// paragraphs of runs, with links and targets still named by the source's
// own keys ("DOC#ID" for an element, "DOC" for a document), so that links
// that lead forward resolve once every chapter is read. Text is already in
// the device code page.
#pragma once

#include <cstddef>
#include <cstdint>
#include <set>
#include <unordered_set>
#include <string>
#include <vector>

#include "maker/content_builder.h"

namespace quorvel::importer {

struct ImportedRun {
  // The small fields first, packed (a book holds every run until its last
  // chapter is read); kind stays first for {Kind} initialisers.
  enum class Kind : uint8_t { kText, kLineBreak, kNumber, kLink, kTarget, kPicture };
  Kind kind = Kind::kText;
  uint8_t style = 0;        // kText: RunStyle bits (bold 1, underline 2, italic 4, reverse 8)
  bool hasColour = false;   // kText
  bool web = false;         // kLink: to an address outside the book (key holds it)
  uint8_t pictureKind = 0;  // kPicture: 0 image, 1 table
  uint16_t picture = 0;     // kPicture: record in the picture file
  uint32_t colour = 0;      // kText: 0xRRGGBB
  std::string text{};       // kText; kLink: what it shows
  std::string key{};        // kLink: the destination; kTarget: the element's key
};

inline constexpr uint8_t kStyleBold = 1;
inline constexpr uint8_t kStyleUnderline = 2;
inline constexpr uint8_t kStyleItalic = 4;
inline constexpr uint8_t kStyleReverse = 8;

struct ImportedParagraph {
  maker::Alignment align = maker::Alignment::kLeft;
  int indent = 0;        // percent of the width; 0 none
  bool hanging = false;  // the first line keeps the full width (a list item)
  bool rule = false;     // a horizontal rule, no runs
  maker::RuleKind ruleKind = maker::RuleKind::kFull;
  bool heading = false;  // an h1-h6
  std::vector<ImportedRun> runs;
};

struct ImportedChapter {
  std::string doc;    // the key of the document it comes from
  std::string name;   // its name in the contents, when the source names it
  std::string title;  // the document's <title>, a fallback name
  std::vector<ImportedParagraph> paragraphs;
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
  std::unordered_set<std::string> linkedKeys;  // keys some link or entry leads to
  std::vector<std::vector<uint8_t>> pictures;
  std::vector<uint8_t> coverImage;  // PNG
  std::string coverCaption;
  std::string coverText;  // lines separated by '\n'
  ImportCounts counts;
};

}  // namespace quorvel::importer
