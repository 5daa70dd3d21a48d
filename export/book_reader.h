// Reading titles into a Book (export/book.h) with the reader's own code:
// the full open, DecodeChapter for every chapter, the index lists, and the
// device's notes when given.
//
// Chapters come in contents order (depth first; a chapter named twice
// comes once, where it is first named), then the chapters the contents do
// not name, by index. Links are resolved as the reader follows them: a web
// address (http, https, ftp, mailto; a "www." address as http) becomes a
// link, other kinds lead to a chapter of this title, or of another title
// when one of the exported titles answers to the link's title as the
// reader's lookup would (its ID after "#", else its name without regard to
// case), to the first target whose name matches (ASCII case folded), else
// to the chapter's start. A title that is not exported is named (from the
// library folder's titles when it is there); a chapter that does not exist
// leads nowhere.
#pragma once

#include <string>
#include <vector>

#include "export/book.h"
#include "export/export_notes.h"
#include "platform/files.h"

namespace quorvel::exporter {

struct BookSources {
  // The titles whose names links to other titles show; empty: the folder
  // that holds the first title.
  std::string libraryFolder;
  IExportNotes* notes = nullptr;  // null: no notes
};

// Throws ExportError naming the file when a title cannot be opened, a
// chapter cannot be decoded or a list cannot be read.
Book ReadBook(platform::IFileSystem& fs, const std::vector<std::string>& paths, const BookSources& sources = {});

// The same Book, holding each chapter's name but not its content, which
// its source (Book::source) decodes when a writer asks (LoadedChapter),
// and each index list's name but not its entries, which the source reads
// from the title as a writer walks them (IndexEntries): the writers make
// the same output from it, in the memory of the largest chapter rather
// than the whole book (of the whole book it keeps the chapters' names and
// the link targets' names). The titles stay open; fs and
// sources.notes must outlive the Book. Throws as ReadBook does, and the
// writers throw ExportError when a chapter cannot be decoded or a list
// cannot be read.
Book OpenBook(platform::IFileSystem& fs, const std::vector<std::string>& paths, const BookSources& sources = {});

// A web link's address as a URL fit for an href, or "" when it is none of
// the schemes above: bytes outside printable ASCII, spaces and the
// characters URLs do not allow are percent-encoded (the address's bytes
// read as the device code page, then UTF-8).
std::string WebHref(std::string_view address);

}  // namespace quorvel::exporter
