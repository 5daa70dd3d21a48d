// The bytes of a small title for the search tests: format 2, one chapter
// named "Only" holding text (a content stream).
#pragma once

#include <cstdint>
#include <string>

#include "maker/title_writer.h"

namespace quorvel::testing {

inline std::string OneChapterTitle(const std::string& name, uint32_t id, const std::string& text) {
  maker::TitleDescription d;
  d.name = name;
  d.format = 2;
  d.titleId = id;
  d.contents.push_back(maker::ContentsNode::Chapter(0, "Only"));
  d.chapters = {text};
  const maker::Bytes bytes = maker::WriteTitle(d).file;
  return std::string(bytes.begin(), bytes.end());
}

}  // namespace quorvel::testing
