// Titles made from books of other kinds (EPUB, HTML, plain text) for the
// reader to open, kept in a cache folder so that a book opened again opens
// at once: each is filed under its source's path and change time, a book
// changed since is imported again (its older title removed), and the title
// is read where it lies in the cache, its picture file beside it.
#pragma once

#include <string>

#include "platform/files.h"

namespace quorvel::importer {

// $XDG_CACHE_HOME/quorvel/imported, else $HOME/.cache/quorvel/imported;
// empty when neither variable is set.
std::string ImportCacheFolder();

// Whether a host path names a book the importer reads by its name
// (.epub, .html, .htm, .xhtml, .txt, without regard to case).
bool IsImportableBook(const std::string& path);

struct CachedTitle {
  std::string titlePath;  // host path of the title in the cache
  bool imported = false;  // false: it was there already
};

// The title of the book at sourcePath (a host path) in folder, imported
// into it through fs when it is not there for the source's present change
// time. Throws ImportError (with the reason: a damaged or encrypted book,
// a cache that cannot be made, more than a title holds) or
// platform::FileError; on failure the cache holds no partial title.
CachedTitle ImportIntoCache(platform::IFileSystem& fs, const std::string& folder, const std::string& sourcePath);

}  // namespace quorvel::importer
