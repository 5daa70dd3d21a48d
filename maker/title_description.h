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

#include "maker/index_list_description.h"
#include "titles/title_features.h"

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
  TitleFeatures Features() const { return TitleFeatures::Of(format); }
  uint32_t titleId = 0;   // formats 2-4
  uint16_t flags = 0;     // formats 2-4; kOpensOnIndexFlag: the Index opens on the first list
  std::string coverCaption;  // format 4, at most 15 bytes

  // The top-level list of the contents tree. A title whose tree is empty
  // cannot be opened by the reader.
  std::vector<ContentsNode> contents;

  // The content stream of chapter k, for k = 0, 1, ...; a chapter need not
  // appear in the tree. A stream without an end code gets one appended
  // (maker/content_builder.h builds streams).
  std::vector<std::string> chapters;

  // Index lists (maker/index_list_description.h): formats 2 and 3 hold at
  // most one, the title's index; format 4 any number, named in its list
  // directory.
  std::vector<IndexListDescription> lists;

  // Format 4: the introduction text (lines separated by '\n', no zero
  // bytes) and picture (a PNG stream) that the title cover shows; the
  // cover appears only when both are given.
  std::string introText;
  std::vector<uint8_t> introImage;

  // The title's pictures (PNG streams), record k of its picture file
  // being the picture of anchor number k; written to their own file by
  // WritePictureFile (maker/picture_file_writer.h), not into the title.
  std::vector<std::vector<uint8_t>> pictures;

  // The title's favourites, written to their own file by
  // WriteFavoritesFile (maker/favorites_writer.h), not into the title.
  std::vector<FavoriteEntry> favorites;
};

}  // namespace quorvel::maker
