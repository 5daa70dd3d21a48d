/*
 * Finds or makes the title for a book on the host disk. The title's file name is built from two
 * hashes, one of the source's path and one of its change time and size, so a lookup is a single
 * test for that file and no index is kept. When the file is missing, files under the same path
 * hash are removed before the import writes the new one. Filesystem errors and the maker's
 * refusals come out as ImportError with a readable reason.
 */
#include "import/imported_title_cache.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>

#include "import/import_error.h"
#include "import/title_import.h"
#include "maker/maker_error.h"

namespace quorvel::importer {
namespace {

namespace stdfs = std::filesystem;

uint64_t Fnv1a(const std::string& bytes, uint64_t hash = 1469598103934665603ull) {
  for (unsigned char c : bytes) hash = (hash ^ c) * 1099511628211ull;
  return hash;
}

// Fills from the right and keeps leading zeros, so each key has 16 digits: 255 gives
// "00000000000000ff".
std::string Hex(uint64_t v) {
  static const char kDigits[] = "0123456789abcdef";
  std::string s(16, '0');
  for (int i = 15; i >= 0; --i, v >>= 4) s[static_cast<size_t>(i)] = kDigits[v & 15];
  return s;
}

}  // namespace

std::string ImportCacheFolder() {
  // A relative XDG_CACHE_HOME is passed over and HOME is tried, so the folder does not depend on
  // the working directory.
  if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg != nullptr && *xdg == '/') {
    return (stdfs::path(xdg) / "quorvel" / "imported").string();
  }
  if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
    return (stdfs::path(home) / ".cache" / "quorvel" / "imported").string();
  }
  return "";
}

bool IsImportableBook(const std::string& path) {
  std::string ext = stdfs::path(path).extension().string();
  // Lowers ASCII letters only, so the answer does not change with the locale.
  for (char& c : ext) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return ext == ".epub" || ext == ".html" || ext == ".htm" || ext == ".xhtml" || ext == ".txt";
}

CachedTitle ImportIntoCache(platform::IFileSystem& fs, const std::string& folder, const std::string& sourcePath) {
  if (folder.empty()) throw ImportError("there is no cache folder for imported books (HOME is not set)");
  std::error_code ec;
  const stdfs::path source = stdfs::absolute(sourcePath, ec).lexically_normal();
  const auto changed = stdfs::last_write_time(source, ec);
  if (ec) throw ImportError(sourcePath + ": cannot be read (" + ec.message() + ")");
  const uintmax_t size = stdfs::file_size(source, ec);
  if (ec) throw ImportError(sourcePath + ": cannot be read (" + ec.message() + ")");
  // <path key>-<change key>.pdb: the path key finds the older titles of the same book.
  const std::string pathKey = Hex(Fnv1a(source.string()));
  // The slash keeps the two numbers apart: without it time 12 with size 3 and time 1 with size 23
  // would both give "123".
  const std::string stamp = std::to_string(changed.time_since_epoch().count()) + "/" + std::to_string(size);
  const std::string name = pathKey + "-" + Hex(Fnv1a(stamp)) + ".pdb";
  const stdfs::path title = stdfs::path(folder) / name;
  if (stdfs::is_regular_file(title, ec)) return {title.string(), false};

  stdfs::create_directories(folder, ec);
  if (ec) throw ImportError(folder + ": the cache folder cannot be made (" + ec.message() + ")");
  for (const stdfs::directory_entry& e : stdfs::directory_iterator(folder, ec)) {
    const std::string other = e.path().filename().string();
    if (other.rfind(pathKey + "-", 0) == 0) stdfs::remove(e.path(), ec);  // the book as it was, and its pictures
  }
  try {
    // MakerError is not an ImportError the callers are told of, so it is turned into one here;
    // other exceptions pass through.
    ImportTitleFile(fs, source.string(), title.string(), {});
  } catch (const maker::MakerError& e) {
    throw ImportError(e.what());  // the book holds more than a title can
  }
  return {title.string(), true};
}

}  // namespace quorvel::importer
