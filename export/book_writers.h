// The three book formats a title is exported to.
//
// - BookHtml: one self-contained HTML file (style sheet inside, pictures
//   as data: addresses): per title its name, cover, contents, its sections
//   as headings and its chapters, then its index lists as pages of links.
// - BookText: plain UTF-8 text, a blank line between paragraphs.
// - WriteEpub: an EPUB 3 publication (export/epub_writer.h).
//
// Writing files: WriteOutputFile replaces the file at path with the bytes
// (platform/file_replacement.h), so a failure leaves what was at path as it
// was; the leftovers of a killed export to path (and the "PATH.part" of
// earlier versions, when it is an ordinary file) are removed first. Throws
// ExportError.
#pragma once

#include <functional>
#include <string>

#include "export/book.h"
#include "platform/files.h"

namespace quorvel::exporter {

std::string BookHtml(const Book& book);
std::string BookText(const Book& book);

void WriteOutputFile(platform::IFileSystem& fs, const std::string& path, const std::string& bytes);

// The same for a file made piece by piece: write gets a sink that writes
// each piece, in order, into the replacement's temporary file, which is
// moved over path when write returns. An exception from write (or the
// sink) leaves what was at path.
using OutputSink = std::function<void(const char* data, size_t n)>;
void StreamOutputFile(platform::IFileSystem& fs, const std::string& path,
                      const std::function<void(const OutputSink& sink)>& write);

// BookText's text (BookHtml's file) written to path as StreamOutputFile
// does, a piece at a time as it is made: the whole is never in memory.
// Throws ExportError; on failure what was at path stays.
void WriteBookText(platform::IFileSystem& fs, const Book& book, const std::string& path);
void WriteBookHtml(platform::IFileSystem& fs, const Book& book, const std::string& path);

// The base64 form of bytes (for data: addresses).
std::string Base64(const std::vector<uint8_t>& bytes);

}  // namespace quorvel::exporter
