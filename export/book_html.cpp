/*
 * Builds a book as a single HTML document, with its pictures embedded as data URIs and its places
 * linked by fragment. Both entry points run HtmlBook::Write and differ only in the sink: one
 * appends to a string, the other streams to a file. For each title, Write puts out the cover, the
 * contents, the chapters and the index lists through one XmlWriter. Chapters are loaded one at a
 * time and Pass follows them, so output can leave in pieces while the book is still being written.
 */
#include "export/book_writers.h"
#include "export/html_body.h"

namespace quorvel::exporter {
namespace {

constexpr size_t kPiece = 64 * 1024;  // the file goes to its sink in pieces of about this size

std::string PngDataUri(const std::vector<uint8_t>& png) { return "data:image/png;base64," + Base64(png); }

class HtmlBook {
 public:
  // Keeps references to book and sink, so both must outlive Write. The callbacks capture this, so
  // the object must not be copied or moved once built.
  HtmlBook(const Book& book, const OutputSink& sink) : book_(book), sink_(sink), xml_(false, "html") {
    names_.placeHref = [this](const LinkDestination& d) {
      // Needs only the chapter's id, which the Book holds even when a source supplies the content,
      // so no chapter is decoded for a link.
      const BookChapter& c = book_.titles[d.title].chapters[d.chapter];
      return "#" + (d.targetId.empty() ? c.id : d.targetId);
    };
    names_.pictureSrc = [this](size_t t, uint32_t record) -> std::optional<std::string> {
      const auto& pictures = book_.titles[t].pictures;
      auto it = pictures.find(record);
      if (it == pictures.end()) return std::nullopt;
      return PngDataUri(it->second);
    };
    names_.pictureAlt = [this](size_t t, uint32_t record) { return PictureAlt(book_.titles[t], record); };
  }

  // Writes the file, a piece at a time, to the sink.
  void Write() {
    xml_.Start("html").Attribute("lang", book_.language);
    xml_.Start("head");
    xml_.Start("meta").Attribute("charset", "utf-8").End();
    xml_.Element("title", BookName(book_));
    if (!book_.author.empty()) xml_.Start("meta").Attribute("name", "author").Attribute("content", book_.author).End();
    xml_.Element("style", kBookCss);
    xml_.End();
    xml_.Start("body");
    for (size_t t = 0; t < book_.titles.size(); ++t) WriteTitle(t);
    xml_.End();
    // Sends what the passes have left, so it must come last.
    const std::string rest = xml_.Finish();
    sink_(rest.data(), rest.size());
  }

 private:
  void WriteTitle(size_t t) {
    const BookTitle& title = book_.titles[t];
    // Starts afresh for each title, since chapter positions count from 0 in each.
    written_.assign(title.chapters.size(), false);
    xml_.Start("article").Attribute("id", title.id).Attribute("class", "title");
    xml_.Element("h1", title.name);
    if (!title.coverPng.empty() || !title.introLines.empty() || !title.coverCaption.empty()) {
      WriteCover(xml_, title, title.coverPng.empty() ? std::nullopt : std::optional(PngDataUri(title.coverPng)));
    }
    WriteContents(title);
    for (const ContentsNode& node : title.contents) WriteNode(t, node, 2);
    for (size_t c = 0; c < title.chapters.size(); ++c) {
      // Catches the chapters that the contents did not reach. The temporary LoadedChapter lasts
      // until WriteChapter returns, so a decoded chapter is freed before the next is loaded.
      if (!written_[c]) WriteChapter(xml_, t, *LoadedChapter(book_, t, c), 2, names_);
      Pass();
    }
    for (size_t l = 0; l < title.lists.size(); ++l) {
      WriteIndexList(xml_, title.lists[l], IndexEntries(book_, t, l), 2, names_, [this] { Pass(); });
    }
    xml_.End();
  }

  // The contents as nested lists of links, then the index lists.
  void WriteContents(const BookTitle& title) {
    xml_.Start("nav").Attribute("class", "contents");
    xml_.Element("h2", "Contents");
    xml_.Start("ul");
    for (const ContentsNode& node : title.contents) WriteContentsItem(title, node);
    for (const BookChapter& c : title.chapters) {
      // Hidden chapters have no node in the tree, so they get their links here, after it.
      if (c.hidden) xml_.Start("li").Start("a").Attribute("href", "#" + c.id).Text(c.name).End().End();
    }
    for (const IndexListPage& list : title.lists) {
      xml_.Start("li").Start("a").Attribute("href", "#" + list.id).Text(list.name).End().End();
    }
    xml_.End().End();
  }

  void WriteContentsItem(const BookTitle& title, const ContentsNode& node) {
    xml_.Start("li");
    if (node.isSection) {
      xml_.Element("span", node.name);
      xml_.Start("ul");
      for (const ContentsNode& child : node.children) WriteContentsItem(title, child);
      xml_.End();
    } else {
      xml_.Start("a").Attribute("href", "#" + title.chapters[node.chapter].id).Text(node.name).End();
    }
    xml_.End();
  }

  // A section's children go one heading level deeper: a chapter directly inside a top-level
  // section gets level 3. A chapter named twice in the contents is written only at its first
  // place, which keeps its element id unique.
  void WriteNode(size_t t, const ContentsNode& node, int level) {
    if (node.isSection) {
      xml_.Start(HeadingName(level)).Attribute("class", "section").Text(node.name).End();
      for (const ContentsNode& child : node.children) WriteNode(t, child, level + 1);
    } else if (!written_[node.chapter]) {
      written_[node.chapter] = true;
      WriteChapter(xml_, t, *LoadedChapter(book_, t, node.chapter), level, names_);
      Pass();
    }
  }

  void Pass() { xml_.Pass(sink_, kPiece); }

  const Book& book_;
  const OutputSink& sink_;
  XmlWriter xml_;
  HtmlNames names_;
  std::vector<bool> written_;
};

}  // namespace

std::string BookHtml(const Book& book) {
  std::string html;
  // HtmlBook holds the temporary sink by reference, so Write must run within this same statement.
  HtmlBook(book, [&html](const char* data, size_t n) { html.append(data, n); }).Write();
  return html;
}

void WriteBookHtml(platform::IFileSystem& fs, const Book& book, const std::string& path) {
  StreamOutputFile(fs, path, [&book](const OutputSink& sink) { HtmlBook(book, sink).Write(); });
}

std::string Base64(const std::vector<uint8_t>& bytes) {
  static const char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  // Four digits for each started group of three bytes: 4 bytes need (4 + 2) / 3 * 4 = 8.
  out.reserve((bytes.size() + 2) / 3 * 4);
  for (size_t i = 0; i < bytes.size(); i += 3) {
    // Packs up to three bytes into 24 bits, with zeros for missing ones. The single byte 0x4D
    // gives 0x4D0000, whose top two digits are 19 and 16, so the result is "TQ==".
    const uint32_t n = uint32_t{bytes[i]} << 16 | (i + 1 < bytes.size() ? uint32_t{bytes[i + 1]} << 8 : 0) |
                       (i + 2 < bytes.size() ? bytes[i + 2] : 0);
    out += kDigits[n >> 18 & 63];
    out += kDigits[n >> 12 & 63];
    out += i + 1 < bytes.size() ? kDigits[n >> 6 & 63] : '=';
    out += i + 2 < bytes.size() ? kDigits[n & 63] : '=';
  }
  return out;
}

}  // namespace quorvel::exporter
