/*
 * Turns an EPUB, an HTML document or a plain text file into a title, in memory or as files on the
 * host. The kind is guessed first; the matching reader then fills an ImportedBook with a name,
 * chapters and counts, and Finish applies the caller's overrides and hands it to AssembleTitle.
 * ImportBookFiles turns that result into file bytes, and ImportTitleFile puts those bytes in
 * place. Where a DeviceText converts the book's text here, its character counts must be copied
 * into the book after the last Convert and before Finish.
 */
#include "import/title_import.h"

#include <libxml/tree.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>

#include "import/device_text.h"
#include "import/epub_book.h"
#include "import/html_converter.h"
#include "import/import_error.h"
#include "import/picture_store.h"
#include "import/title_assembler.h"
#include "import/xml_document.h"
#include "maker/maker_error.h"
#include "maker/picture_file_writer.h"
#include "maker/title_writer.h"
#include "platform/code_page.h"
#include "platform/companion_files.h"
#include "platform/file_replacement.h"

namespace quorvel::importer {
namespace {

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return s;
}

// Why a book's path cannot be read, as the importer says it: nothing
// there, a folder, or the system's reason.
[[noreturn]] void ThrowCannotOpen(const std::string& path, int error) {
  // The caller's error comes in as an argument because these calls may change errno. This form of
  // status does not throw, so a path that cannot be examined falls through to the last message.
  std::error_code ec;
  const std::filesystem::file_type type = std::filesystem::status(path, ec).type();
  if (type == std::filesystem::file_type::not_found) throw ImportError(path + ": there is no such file");
  if (type == std::filesystem::file_type::directory) throw ImportError(path + ": a folder, not a book");
  throw ImportError(path + ": cannot be opened (" + std::strerror(error) + ")");
}

std::string ReadHostFile(const std::string& path, uint64_t maxBytes) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(path, ec);
  if (ec) throw ImportError(path + ": cannot be read (" + ec.message() + ")");
  // Checked before anything is allocated, so the limit bounds the memory a file can take. The
  // shift turns bytes into whole megabytes: 64 << 20 is shown as 64.
  if (size > maxBytes) throw ImportError(path + ": larger than " + std::to_string(maxBytes >> 20) + " MB, too large to import");
  // A stream that fails to open need not set errno, and a value left by an earlier call would give
  // the user a false reason.
  errno = 0;
  std::ifstream in(path, std::ios::binary);
  if (!in) ThrowCannotOpen(path, errno);
  std::string bytes(static_cast<size_t>(size), '\0');
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  bytes.resize(static_cast<size_t>(in.gcount()));
  return bytes;
}

// The most UTF-8 bytes a paragraph of a text file takes: lines join into
// one paragraph up to blank lines, and a chapter is split only between
// paragraphs.
constexpr size_t kLongParagraph = 8000;

std::string Stem(const std::string& path) { return std::filesystem::path(path).stem().string(); }

// The last step of each kind of import. An override in options replaces what the reader found. The
// name is converted by a DeviceText of its own, so characters replaced in it do not add to the
// book's counts.
ImportResult Finish(ImportedBook book, const ImportOptions& options) {
  if (!options.name.empty()) {
    DeviceText text;
    book.name = text.Convert(options.name);
  }
  if (options.titleId) book.titleId = *options.titleId;
  ImportResult result;
  result.title = AssembleTitle(book, options.format);
  result.counts = book.counts;
  return result;
}

bool IsChapterHeading(const std::string& line) {
  size_t a = line.find_first_not_of(" \t");
  if (a == std::string::npos) return false;
  const std::string word = Lower(line.substr(a, 8));
  if (word.rfind("chapter", 0) != 0) return false;
  if (line.size() - a > 80) return false;  // a sentence that starts so is no heading
  // The word must end after its seven letters: "Chapter 3", "CHAPTER: One" and a bare "chapter"
  // are headings, "Chapters of my life" is not. The size test comes first because a bare word has
  // no character at a + 7.
  return line.size() == a + 7 || line[a + 7] == ' ' || line[a + 7] == '\t' || line[a + 7] == ':' || line[a + 7] == '.';
}

}  // namespace

// The ZIP signature wins over the name, so an archive called book.txt is still read as an EPUB. A
// file named .epub without the signature also goes to the EPUB reader, and a name with no known
// extension means plain text.
SourceKind GuessSourceKind(std::string_view firstBytes, const std::string& path) {
  if (firstBytes.substr(0, 4) == "PK\x03\x04") return SourceKind::kEpub;
  const std::string ext = Lower(std::filesystem::path(path).extension().string());
  if (ext == ".epub") return SourceKind::kEpub;
  if (ext == ".html" || ext == ".htm" || ext == ".xhtml") return SourceKind::kHtml;
  return SourceKind::kText;
}

ImportResult ImportEpubBytes(std::string_view bytes, const ImportOptions& options) {
  const EpubArchive archive = EpubArchive::OpenBytes(bytes, options.archive);
  return Finish(ReadEpub(archive, options), options);
}

namespace {

// ImportHtmlBytes with fallbackName (UTF-8) naming a document without a <title>.
ImportResult ImportHtml(std::string_view bytes, const std::string& folder, const std::string& fallbackName,
                        const ImportOptions& options) {
  ImportedBook book;
  DeviceText text;
  PictureStore pictures(book, options.maxPictureBytes, options.maxPicturePixels);
  XmlDoc doc = ParseContent(bytes);
  if (!doc) throw ImportError("not an HTML document");
  HtmlContext ctx;
  ctx.text = &text;
  ctx.counts = &book.counts;
  ctx.keys = &book.keys;
  const std::string self = "document";
  // Sorts a link into a web address (true), a place in this document (false) or nothing usable.
  // "#note" becomes "document#note", built on the same name that ConvertDocument is given below. A
  // link to another file has no destination here.
  ctx.link = [&](const std::string& href) -> std::optional<LinkDestination> {
    const std::string lower = Lower(href.substr(0, 8));
    if (lower.rfind("http://", 0) == 0 || lower.rfind("https://", 0) == 0 || lower.rfind("mailto:", 0) == 0 ||
        lower.rfind("ftp://", 0) == 0) {
      return LinkDestination{true, href};
    }
    if (!href.empty() && href[0] == '#') return LinkDestination{false, self + href};
    return std::nullopt;
  };
  ctx.picture = [&](const std::string& src) -> std::optional<uint16_t> {
    const std::optional<std::string> name = NormalArchiveName(src);
    // A colon marks a web address, a data: source or a drive, none of which names a file beside
    // the document; such pictures are counted as missing.
    if (folder.empty() || !name || src.find(':') != std::string::npos) {
      ++book.counts.picturesMissing;
      return std::nullopt;
    }
    const std::string path = (std::filesystem::path(folder) / *name).string();
    // The store gets the size and the bytes through separate calls, so it can judge a picture's
    // size without loading it. A file that cannot be measured yields nullopt instead of an
    // exception.
    return pictures.Record(
        *name,
        [&]() -> std::optional<uint64_t> {
          std::error_code ec;
          const auto size = std::filesystem::file_size(path, ec);
          if (ec) return std::nullopt;
          return size;
        },
        [&]() -> std::optional<std::string> { return ReadHostFile(path, options.maxPictureBytes); });
  };
  // One chapter per top-level heading when the document has several.
  int split = 0;
  // Tries h1, then h2, and takes the first level that occurs more than once. One h1 over five h2
  // elements gives 2, while a lone h1 with no more than one h2 leaves 0, no split level.
  for (int level = 1; level <= 2 && split == 0; ++level) {
    size_t count = 0;
    const std::string name = "h" + std::to_string(level);
    std::vector<_xmlNode*> stack{Root(doc)};
    while (!stack.empty()) {
      _xmlNode* n = stack.back();
      stack.pop_back();
      if (IsElement(n, name)) ++count;
      for (_xmlNode* c = n->children; c; c = c->next) {
        if (!LocalName(c).empty()) stack.push_back(c);
      }
    }
    if (count > 1) split = level;
  }
  ctx.splitLevel = split;
  ConvertDocument(Root(doc), self, ctx, book.chapters);
  if (_xmlNode* title = FindElement(Root(doc), "title")) book.name = text.Convert(CollapsedText(title));
  if (book.name.empty()) book.name = text.Convert(fallbackName);
  // Read after the last Convert, so replacements in the name are counted with those in the text.
  book.counts.nearestCharacters = text.NearestCount();
  book.counts.unknownCharacters = text.UnknownCount();
  return Finish(std::move(book), options);
}

}  // namespace

ImportResult ImportHtmlBytes(std::string_view bytes, const std::string& folder, const ImportOptions& options) {
  return ImportHtml(bytes, folder, std::string(), options);
}

ImportResult ImportTextBytes(std::string_view bytes, const std::string& fallbackName, const ImportOptions& options) {
  DeviceText text;
  const std::string utf8 = TextFileToUtf8(bytes);
  ImportedBook book;
  book.name = text.Convert(fallbackName);
  // Opens a chapter; text that follows goes to the last one in the list. The chapter before it
  // gets no more paragraphs and is compacted first. doc numbers the chapters from 1: the first is
  // "text1", the next "text2".
  auto chapter = [&](const std::string& name) {
    if (!book.chapters.empty()) book.chapters.back().Compact();
    book.chapters.emplace_back();
    book.chapters.back().doc = "text" + std::to_string(book.chapters.size());
    book.chapters.back().name = text.Convert(name);
  };
  std::string paragraph;
  auto addParagraph = [&](std::string_view utf8Text) {
    if (book.chapters.empty()) chapter(fallbackName);
    book.chapters.back().AddParagraph();
    book.chapters.back().AddRun({}, text.Convert(std::string(utf8Text)));
  };
  // A paragraph longer than kLongParagraph (a line of a whole file) goes in
  // pieces cut at a space, or at a character's start when it has none, so
  // that its chapter can be split between paragraphs.
  auto endParagraph = [&] {
    std::string_view rest = paragraph;
    while (rest.size() > kLongParagraph) {
      // If the last space up to 8000 is at 7990, the piece is bytes 0 to 7989 and the rest starts
      // at 7991, the space dropped. A space before 4000 is not used, as it would make a needlessly
      // short piece.
      size_t cut = rest.rfind(' ', kLongParagraph);
      const bool atSpace = cut != std::string_view::npos && cut >= kLongParagraph / 2;
      if (!atSpace) {
        // Bytes of the form 10xxxxxx continue a UTF-8 character. For a three-byte character at
        // 7999 to 8001 the cut moves from 8000 back to 7999, so the character goes whole into the
        // next piece.
        cut = kLongParagraph;
        while (cut > 0 && (static_cast<unsigned char>(rest[cut]) & 0xC0) == 0x80) --cut;
      }
      addParagraph(rest.substr(0, cut));
      rest.remove_prefix(atSpace ? cut + 1 : cut);
    }
    if (!rest.empty()) addParagraph(rest);
    paragraph.clear();
  };
  size_t start = 0;
  // At the last line, end equals the size and start becomes one more, which ends the loop. An
  // empty string still gives one blank line, adds no chapter and so reaches the error below.
  while (start <= utf8.size()) {
    size_t end = utf8.find('\n', start);
    if (end == std::string::npos) end = utf8.size();
    std::string line = utf8.substr(start, end - start);
    start = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    bool formFeed = false;
    while (!line.empty() && line[0] == '\f') {
      formFeed = true;
      line.erase(0, 1);
    }
    const bool blank = line.find_first_not_of(" \t\f") == std::string::npos;
    if (formFeed || IsChapterHeading(line)) {
      // The open paragraph belongs to the chapter before the break, so it is added before the new
      // chapter opens.
      endParagraph();
      const size_t a = line.find_first_not_of(" \t");
      // A form feed on a blank line gives a numbered name: with two chapters so far, "Chapter 3".
      // Only on a blank line is a npos, and substr is not reached then.
      const std::string name = blank ? "Chapter " + std::to_string(book.chapters.size() + 1) : line.substr(a);
      chapter(name);
      if (!blank && IsChapterHeading(line)) {
        ImportedParagraph heading;
        heading.heading = true;
        heading.align = maker::Alignment::kCentre;
        ImportedRun run;
        run.style = kStyleBold;
        book.chapters.back().AddParagraph(heading);
        book.chapters.back().AddRun(run, text.Convert(name));
      }
      continue;
    }
    if (blank) {
      endParagraph();
      continue;
    }
    const size_t a = line.find_first_not_of(" \t");
    paragraph += (paragraph.empty() ? "" : " ") + line.substr(a);
    // Lines without blank lines between them (a list, a file of single
    // lines) end their paragraph at a line's end once it is long.
    if (paragraph.size() >= kLongParagraph) endParagraph();
  }
  endParagraph();
  if (book.chapters.empty()) throw ImportError("the text file holds no text");
  book.counts.nearestCharacters = text.NearestCount();
  book.counts.unknownCharacters = text.UnknownCount();
  return Finish(std::move(book), options);
}

ImportResult ImportBook(const std::string& path, const ImportOptions& options) {
  std::string head;
  {
    // Tested first because some systems open a folder as a stream without error and fail only when
    // it is read.
    if (std::error_code ec; std::filesystem::is_directory(path, ec)) ThrowCannotOpen(path, EISDIR);
    errno = 0;
    std::ifstream in(path, std::ios::binary);
    if (!in) ThrowCannotOpen(path, errno);
    head.resize(4);
    in.read(head.data(), 4);
    head.resize(static_cast<size_t>(in.gcount()));
  }
  switch (GuessSourceKind(head, path)) {
    case SourceKind::kEpub: {
      const EpubArchive archive = EpubArchive::OpenFile(path, options.archive);
      ImportedBook book = ReadEpub(archive, options);
      if (book.name.empty()) book.name = DeviceText().Convert(Stem(path));
      return Finish(std::move(book), options);
    }
    case SourceKind::kHtml:
      return ImportHtml(ReadHostFile(path, options.maxDocumentBytes),
                        std::filesystem::path(path).parent_path().string(), Stem(path), options);
    case SourceKind::kText:
      return ImportTextBytes(ReadHostFile(path, options.maxDocumentBytes), Stem(path), options);
  }
  throw ImportError(path + ": unknown kind of book");
}

ImportedTitleFiles ImportBookFiles(const std::string& sourcePath, const ImportOptions& options) {
  ImportResult result = ImportBook(sourcePath, options);
  ImportedTitleFiles files;
  try {
    files.title = maker::WriteTitle(result.title).file;
    if (!result.title.pictures.empty()) files.pictures = maker::WritePictureFile(result.title.name, result.title.pictures);
  } catch (const maker::MakerError& e) {
    throw ImportError(e.what());  // the book holds more than a title can
  }
  files.name = result.title.name;
  files.counts = result.counts;
  files.chapters = result.title.chapters.size();
  return files;
}

std::string BookTitleName(const std::string& path) {
  constexpr size_t kHeadBytes = 64 * 1024;
  DeviceText text;
  std::string name;
  try {
    std::string head;
    {
      std::ifstream in(path, std::ios::binary);
      head.resize(kHeadBytes);
      in.read(head.data(), static_cast<std::streamsize>(head.size()));
      head.resize(static_cast<size_t>(in.gcount()));
    }
    switch (GuessSourceKind(head, path)) {
      case SourceKind::kEpub:
        name = text.Convert(ReadEpubTitle(EpubArchive::OpenFile(path, ArchiveLimits{})));
        break;
      case SourceKind::kHtml:
        // A head cut off inside an element is not well-formed XML; ParseContent then reads it as
        // HTML, which can still find a title that was complete before the cut.
        if (XmlDoc doc = ParseContent(head)) {
          if (_xmlNode* title = FindElement(Root(doc), "title")) name = text.Convert(CollapsedText(title));
        }
        break;
      case SourceKind::kText:
        break;
    }
  } catch (const ImportError&) {
    // A book that cannot be read is named by its file; its import says why.
  }
  if (name.empty()) name = text.Convert(Stem(path));
  return platform::Utf16ToUtf8(platform::AnsiToWide(TitleNameFor(name)));
}

ImportedFiles ImportTitleFile(platform::IFileSystem& fs, const std::string& sourcePath, const std::string& titlePath,
                              const ImportOptions& options) {
  // Built whole in memory before fs is touched, so a failed import changes no file. The entries in
  // written point into made, which must live until ReplaceFiles returns.
  const ImportedTitleFiles made = ImportBookFiles(sourcePath, options);
  ImportedFiles files;
  files.counts = made.counts;
  files.chapters = made.chapters;
  files.titleBytes = made.title.size();
  // Both files are written and synced beside their targets before either is
  // put in place, so a failure (a full disk) leaves the old title and its
  // old pictures together; the picture file goes in first: a title never
  // stands without its pictures.
  std::vector<platform::FileBytes> written;
  if (!made.pictures.empty()) {
    const std::filesystem::path out(titlePath);
    files.picturePath = (out.parent_path() / platform::PictureFilePath(out.filename().string())).string();
    written.push_back({files.picturePath, &made.pictures});
  }
  written.push_back({titlePath, &made.title});
  platform::ReplaceFiles(fs, written);
  return files;
}

std::vector<std::string> SummaryLines(const ImportCounts& c) {
  std::vector<std::string> lines;
  // A count of zero adds no line, so an import with nothing to report gives an empty list. Lines
  // keep the order of the calls below.
  auto add = [&](size_t n, const std::string& what) {
    if (n > 0) lines.push_back(std::to_string(n) + " " + what);
  };
  add(c.nearestCharacters, "characters the code page lacks replaced by their nearest equivalent");
  add(c.unknownCharacters, "characters the code page lacks replaced by \"?\"");
  add(c.picturesUnsupported, "pictures left out (not PNG)");
  add(c.picturesSvg, "SVG pictures left out");
  add(c.picturesTooBig, "pictures left out (too large)");
  add(c.picturesMissing, "pictures left out (missing from the book)");
  add(c.picturesOverLimit, "pictures left out (a title holds 1000)");
  add(c.spineMissing, "spine items left out (no content document)");
  add(c.spineRepeated, "spine items listed again left out");
  add(c.webLinksAsText, "web links kept as text (this format has none)");
  add(c.linksUnresolved, "links to nothing in the book kept as text");
  if (c.contentsFlattened) lines.push_back("contents flattened (format 0 lists chapters in order)");
  return lines;
}

}  // namespace quorvel::importer
