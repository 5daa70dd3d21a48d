// Making a title from a book of another kind: an EPUB (2 or 3), one HTML or
// XHTML file, or plain text (paragraphs at blank lines, a chapter at each
// form feed or "Chapter ..." line). The source's kind is told by its first
// bytes (a ZIP archive is an EPUB) and then its name (.htm, .html, .xhtml).
//
// ImportTitleFile is what a program calls: it reads the source, writes the
// title (and its picture file when the book has pictures) and returns what
// it did; ImportBookFiles makes the same files in memory for a caller that
// puts them in place itself. Both throw ImportError with a text fit for
// the user (a damaged or encrypted book, no chapters, more than a title
// holds) or platform::FileError; on any failure the output files are as
// they were.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "import/epub_archive.h"
#include "import/imported_book.h"
#include "maker/title_description.h"
#include "platform/files.h"

namespace quorvel::importer {

struct ImportOptions {
  int format = 4;                    // the title's format, 0-4
  std::string name;                  // the title's name; empty: the book's own
  std::optional<uint32_t> titleId;   // empty: from the book's identifier
  ArchiveLimits archive;             // entry count and total size of an EPUB
  uint64_t maxDocumentBytes = 64u << 20;  // one content document or text file
  uint64_t maxPictureBytes = 16u << 20;   // one picture, compressed
  uint64_t maxPicturePixels = 64u << 20;  // one picture, width x height
};

struct ImportResult {
  maker::TitleDescription title;
  ImportCounts counts;
};

enum class SourceKind { kEpub, kHtml, kText };

SourceKind GuessSourceKind(std::string_view firstBytes, const std::string& path);

// The title of the book at a host path.
ImportResult ImportBook(const std::string& path, const ImportOptions& options);
// The title of an EPUB held in memory (the fuzz target and tests).
ImportResult ImportEpubBytes(std::string_view bytes, const ImportOptions& options);
// The title of one HTML document or text file held in memory; pictures of
// the HTML are found beside folder (a host folder; empty: none are read).
ImportResult ImportHtmlBytes(std::string_view bytes, const std::string& folder, const ImportOptions& options);
ImportResult ImportTextBytes(std::string_view bytes, const std::string& fallbackName, const ImportOptions& options);

// A title imported from a book, as the bytes of its files.
struct ImportedTitleFiles {
  std::vector<uint8_t> title;     // the title file
  std::vector<uint8_t> pictures;  // its picture file; empty when the book has no pictures
  std::string name;               // the title's name, code page bytes
  ImportCounts counts;
  size_t chapters = 0;
};

// The title of the book at a host path, written in memory.
ImportedTitleFiles ImportBookFiles(const std::string& sourcePath, const ImportOptions& options);

// The name (UTF-8) the title imported from the book at a host path gets
// with the default options, found without reading the whole book: an
// EPUB's package title, an HTML file's <title> within its first 64 KB, a
// text file's name without its extension (the file's name also when the
// book names nothing or cannot be read: its import then tells why).
std::string BookTitleName(const std::string& path);

struct ImportedFiles {
  ImportCounts counts;
  size_t chapters = 0;
  size_t titleBytes = 0;
  std::string picturePath;  // empty when the book has no pictures
};

// Imports the book at sourcePath into the title file titlePath (host
// paths), through fs (the host file system), replacing what is there.
ImportedFiles ImportTitleFile(platform::IFileSystem& fs, const std::string& sourcePath, const std::string& titlePath,
                              const ImportOptions& options);

// The lines of the summary a command prints for what was left out or changed.
std::vector<std::string> SummaryLines(const ImportCounts& counts);

}  // namespace quorvel::importer
