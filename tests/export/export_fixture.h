// Titles made by the maker in a memory file system, read into a Book, and
// a compact picture of a chapter's blocks for comparing against a table.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "export/book_reader.h"
#include "maker/content_builder.h"
#include "maker/title_writer.h"
#include "platform/memory_file_system.h"

namespace quorvel::exporter::testing {

// A format 4 title named `name` whose chapters are the streams given, all
// in one section "Book" (chapter k named "Chapter k").
inline maker::TitleDescription Title(const std::string& name, std::vector<std::string> streams, uint32_t id = 0) {
  maker::TitleDescription d;
  d.name = name;
  d.format = 4;
  d.titleId = id;
  std::vector<maker::ContentsNode> chapters;
  for (size_t k = 0; k < streams.size(); ++k) {
    chapters.push_back(maker::ContentsNode::Chapter(static_cast<uint16_t>(k), "Chapter " + std::to_string(k)));
  }
  d.contents = {maker::ContentsNode::Section("Book", chapters)};
  d.chapters = std::move(streams);
  return d;
}

inline void AddTitle(platform::MemoryFileSystem& fs, const std::string& path, const maker::TitleDescription& d) {
  fs.AddFile(path, maker::WriteTitle(d).file);
}

// One block as text: its layout in brackets, then its items. Runs show
// their style letters and colour ("b:", "i:", "u:", "r:", "#RRGGBB:");
// {N} a number, <id> a target, [link N ... ] a link, (pic N/K), (note N).
inline std::string Describe(const Block& b) {
  std::string s = "[";
  s += b.align == Alignment::kCentre ? "c" : b.align == Alignment::kRight ? "r" : "l";
  if (b.indent) s += " " + std::to_string(b.indent) + (b.hanging ? "h" : "");
  if (b.rule) s += " rule" + std::to_string(b.rule);
  if (b.lineBreak) s += " br";
  s += "]";
  for (const Inline& i : b.items) {
    switch (i.kind) {
      case Inline::Kind::kText: {
        std::string marks;
        if (i.style & kRunBold) marks += "b";
        if (i.style & kRunItalic) marks += "i";
        if (i.style & kRunUnderline) marks += "u";
        if (i.style & kRunReverse) marks += "r";
        if (i.hasColour) {
          char c[8];
          std::snprintf(c, sizeof c, "#%06X", i.colour);
          marks += c;
        }
        s += marks.empty() ? i.text : marks + ":" + i.text;
        break;
      }
      case Inline::Kind::kNumber: s += "{" + std::to_string(i.number) + "}"; break;
      case Inline::Kind::kTarget: s += "<" + i.text + ">"; break;
      case Inline::Kind::kLinkStart: s += "[link " + std::to_string(i.number) + " "; break;
      case Inline::Kind::kLinkEnd: s += "]"; break;
      case Inline::Kind::kPicture: s += "(pic " + std::to_string(i.number) + "/" + std::to_string(i.pictureKind) + ")"; break;
      case Inline::Kind::kNote: s += "(note " + std::to_string(i.number) + ")"; break;
    }
  }
  return s;
}

inline std::string Describe(const std::vector<Block>& blocks) {
  std::string s;
  for (const Block& b : blocks) s += (s.empty() ? "" : " | ") + Describe(b);
  return s;
}

}  // namespace quorvel::exporter::testing
