/*
 * Renders a Book as plain UTF-8 text. WriteText goes title by title: the name and introduction,
 * the chapters in contents order, the chapters the contents did not reach, then the index lists.
 * The text gathers in one string, which Pass hands to a sink and empties once it has grown to a
 * piece. BookText and WriteBookText run the same code and differ in where their sink puts the
 * pieces.
 */
#include <algorithm>

#include "export/book_writers.h"

namespace quorvel::exporter {
namespace {

constexpr int kTextWidth = 72;  // what a rule across the width spans
constexpr size_t kPiece = 64 * 1024;  // the text goes to its sink in pieces of about this size

// Gives the text so far to the sink once it is a piece (or at the end).
void Pass(std::string& out, const OutputSink& sink, bool end = false) {
  // The size is looked at between chapters and between index entries, so a piece can be longer
  // than kPiece by a whole chapter. The sink never gets an empty piece.
  if (out.empty() || (!end && out.size() < kPiece)) return;
  sink(out.data(), out.size());
  out.clear();
}

std::string Underlined(const std::string& line, char mark) {
  // Counts characters, not bytes, for the underline.
  size_t chars = 0;
  // UTF-8 continuation bytes (10xxxxxx) are not counted: "Café" is 5 bytes but gets 4 marks.
  for (char c : line) chars += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return line + "\n" + std::string(std::max<size_t>(chars, 1), mark) + "\n\n";
}

std::string Rule(uint8_t kind) {
  const bool twice = kind >= 0xE0;
  // 0xDD, 0xDE and 0xDF give widths of 72, 24 and 36 after 0, 24 and 18 spaces; 0xE0 begins the
  // same three widths again, drawn with '='.
  const int part = (kind - 0xDD) % 3;  // full, third, half
  const int width = part == 0 ? kTextWidth : part == 1 ? kTextWidth / 3 : kTextWidth / 2;
  const int left = (kTextWidth - width) / 2;
  return std::string(static_cast<size_t>(left), ' ') + std::string(static_cast<size_t>(width), twice ? '=' : '-');
}

std::string NoteText(const Note& note) {
  std::string s = note.kind == Note::Kind::kBookmark ? "[Bookmark: " : "[Note: ";
  s += note.text;
  if (!note.detail.empty()) s += " \xE2\x80\x94 " + note.detail;
  if (!note.category.empty()) s += " (" + note.category + ")";
  return s + "]";
}

std::string BlockText(const BookChapter& chapter, const Block& block) {
  std::string s;
  // The link being written, with linkStart as the offset in s where its words began, so that the
  // link's end can compare those words with the destination. An index outside chapter.links leaves
  // this null: the words stay, and nothing is added after them.
  const LinkDestination* open = nullptr;
  size_t linkStart = 0;
  for (const Inline& item : block.items) {
    switch (item.kind) {
      case Inline::Kind::kText: s += item.text; break;
      case Inline::Kind::kNumber: s += std::to_string(item.number); break;
      case Inline::Kind::kPicture: s += "[Picture " + std::to_string(item.number) + "]"; break;
      case Inline::Kind::kNote: if (item.number < chapter.notes.size()) s += NoteText(chapter.notes[item.number]); break;
      case Inline::Kind::kLinkStart:
        open = item.number < chapter.links.size() ? &chapter.links[item.number] : nullptr;
        linkStart = s.size();
        break;
      case Inline::Kind::kLinkEnd:
        if (open && open->kind == LinkDestination::Kind::kWeb) s += " <" + open->href + ">";
        // The other title's name is added only when the link's words are not already exactly that
        // name.
        if (open && open->kind == LinkDestination::Kind::kOtherTitle && s.substr(linkStart) != open->titleName) {
          s += " (" + open->titleName + ")";
        }
        open = nullptr;
        break;
      case Inline::Kind::kTarget:
        break;
    }
  }
  while (!s.empty() && s.back() == ' ') s.pop_back();
  // An indent of 25 percent becomes 18 spaces; more than 100 percent counts as 100. The paragraph
  // is one unwrapped line, so a hanging indent, which concerns the lines after the first, adds
  // nothing.
  if (block.indent > 0 && !block.hanging && !s.empty()) {
    s.insert(0, static_cast<size_t>(std::min(block.indent, 100) * kTextWidth / 100), ' ');
  }
  return s;
}

void ChapterText(std::string& out, const BookChapter& chapter) {
  out += Underlined(chapter.heading, '-');
  bool lineOpen = false;  // the last block ended in a line break
  for (const Block& block : chapter.blocks) {
    const std::string text = BlockText(chapter, block);
    // An empty block writes nothing, except after a line break, where it gives an empty line.
    if (!text.empty() || lineOpen) {
      out += text + "\n";
      lineOpen = block.lineBreak;
      if (!lineOpen) out += "\n";
    }
    if (block.rule != 0) {
      if (lineOpen) out += "\n";
      out += Rule(block.rule) + "\n\n";
      lineOpen = false;
    }
  }
  if (lineOpen) out += "\n";
}

void NodeText(std::string& out, const OutputSink& sink, const Book& book, size_t t, const ContentsNode& node,
              std::vector<bool>& written) {
  if (node.isSection) {
    out += Underlined(node.name, '=');
    for (const ContentsNode& child : node.children) NodeText(out, sink, book, t, child, written);
  } else if (!written[node.chapter]) {
    written[node.chapter] = true;
    ChapterText(out, *LoadedChapter(book, t, node.chapter));
    Pass(out, sink);
  }
}

// The text of the book, piece by piece.
void WriteText(const Book& book, const OutputSink& sink) {
  std::string out;
  for (size_t t = 0; t < book.titles.size(); ++t) {
    const BookTitle& title = book.titles[t];
    out += Underlined(title.name, '#');
    if (!title.coverCaption.empty()) out += title.coverCaption + "\n\n";
    for (const std::string& line : title.introLines) out += line + "\n";
    if (!title.introLines.empty()) out += "\n";
    std::vector<bool> written(title.chapters.size(), false);
    for (const ContentsNode& node : title.contents) NodeText(out, sink, book, t, node, written);
    // NodeText has left its marks in written, so what remains here is the chapters the contents
    // never name.
    for (size_t c = 0; c < title.chapters.size(); ++c) {
      if (!written[c]) ChapterText(out, *LoadedChapter(book, t, c));
      Pass(out, sink);
    }
    for (size_t l = 0; l < title.lists.size(); ++l) {
      out += Underlined(title.lists[l].name, '=');
      // Entries go out as they are walked, with a Pass after each, so a long list is never
      // gathered whole in out.
      IndexEntries(book, t, l).ForEach([&](size_t, const IndexListEntry& e) {
        out += e.name;
        if (e.destination.kind == LinkDestination::Kind::kPlace) {
          out += " \xE2\x80\x94 " + title.chapters[e.destination.chapter].heading;
        }
        out += "\n";
        Pass(out, sink);
      });
      out += "\n";
    }
  }
  Pass(out, sink, true);
}

}  // namespace

std::string BookText(const Book& book) {
  std::string text;
  WriteText(book, [&text](const char* data, size_t n) { text.append(data, n); });
  return text;
}

void WriteBookText(platform::IFileSystem& fs, const Book& book, const std::string& path) {
  StreamOutputFile(fs, path, [&book](const OutputSink& sink) { WriteText(book, sink); });
}

}  // namespace quorvel::exporter
