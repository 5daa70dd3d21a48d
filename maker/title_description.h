// What a title holds, as the maker takes it: everything TitleWriter needs to
// write a complete title file in any of the five formats.
//
// Text fields are 8-bit (the device code page), as the file stores them.
// New kinds of content (index lists, intro records, ...) are added here as
// further members with empty defaults, so existing descriptions keep their
// meaning.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace quorvel::maker {

// One item of the contents tree: a section with children, or a chapter
// naming the chapter index it leads to.
struct ContentsNode {
  enum class Kind { kSection, kChapter };
  Kind kind = Kind::kChapter;
  std::string name;
  uint16_t chapter = 0;  // chapters: the 0-based chapter index
  std::vector<ContentsNode> children;  // sections

  bool operator==(const ContentsNode&) const = default;

  static ContentsNode Section(std::string name, std::vector<ContentsNode> children = {}) {
    ContentsNode n;
    n.kind = Kind::kSection;
    n.name = std::move(name);
    n.children = std::move(children);
    return n;
  }
  static ContentsNode Chapter(uint16_t chapter, std::string name) {
    ContentsNode n;
    n.kind = Kind::kChapter;
    n.name = std::move(name);
    n.chapter = chapter;
    return n;
  }
};

inline constexpr uint16_t kOpensOnIndexFlag = 0x0002;

struct TitleDescription {
  std::string name;       // database name, at most 32 bytes
  int format = 4;         // 0-4
  uint32_t titleId = 0;   // formats 2-4
  uint16_t flags = 0;     // formats 2-4; kOpensOnIndexFlag: the Index opens on the first list
  std::string coverCaption;  // format 4, at most 15 bytes

  // The top-level list of the contents tree. A title whose tree is empty
  // cannot be opened by the reader.
  std::vector<ContentsNode> contents;

  // The content stream of chapter k, for k = 0, 1, ...; a chapter need not
  // appear in the tree. A stream without an end code gets one appended.
  std::vector<std::string> chapters;
};

}  // namespace quorvel::maker
