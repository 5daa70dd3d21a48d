// An EPUB 2 or 3 read into an ImportedBook: META-INF/container.xml names
// the package document; its metadata gives the name, identifier and cover
// image, its spine the chapters (one per content document, each once; items
// that name no document are counted and left out), and the nav document
// (EPUB 3) or the NCX (EPUB 2) the contents. A book with encrypted entries
// other than obfuscated fonts is refused. Throws ImportError.
#pragma once

#include <string>

#include "import/epub_archive.h"
#include "import/imported_book.h"
#include "import/title_import.h"

namespace quorvel::importer {

ImportedBook ReadEpub(const EpubArchive& archive, const ImportOptions& options);

// The book's title as the package's metadata gives it (UTF-8; empty when
// it gives none), reading only container.xml and the package document.
std::string ReadEpubTitle(const EpubArchive& archive);

}  // namespace quorvel::importer
