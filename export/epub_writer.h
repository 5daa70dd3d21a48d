// Writing a Book as an EPUB 3 publication:
//
//   mimetype                   first, stored: application/epub+zip
//   META-INF/container.xml     names the package document
//   EPUB/package.opf           metadata (identifier from the title ID),
//                              manifest and spine
//   EPUB/nav.xhtml             the contents as the navigation document
//   EPUB/book.css, EPUB/<chapter id>.xhtml, EPUB/<list id>.xhtml,
//   EPUB/<title id>cover.xhtml, EPUB/<list id>-N.xhtml and EPUB/images/*.png
//
// The spine holds each title's cover (when it has one), its chapters in
// book order and its index lists. A list larger than a page
// (EpubOptions::indexPageBytes) is split by first letter: its page links
// to a page per letter (<list id>-1.xhtml, ...), which follow it in the
// spine and under it in the nav.
#pragma once

#include <ctime>
#include <string>

#include "export/book.h"
#include "platform/files.h"

namespace quorvel::exporter {

struct EpubOptions {
  std::time_t modified = 0;  // dcterms:modified and the archive's entry times
  // The most an index list's page (or a letter's page of it) takes, in
  // bytes; only a single entry larger than a page makes one larger.
  size_t indexPageBytes = 300'000;
};

// The publication's unique identifier: "urn:quorvel:title:ID" from the first
// title's ID (IDs of further titles joined with "+"), or from the name when
// the title has none ("urn:quorvel:name:" and the name, percent-encoded).
std::string EpubIdentifier(const Book& book);

// Writes the publication to path on fs as StreamOutputFile does
// (export/book_writers.h): each document goes into the archive, and the
// archive into the file, as it is made. Throws ExportError; on failure
// what was at path stays.
void WriteEpub(platform::IFileSystem& fs, const Book& book, const std::string& path, const EpubOptions& options);

}  // namespace quorvel::exporter
