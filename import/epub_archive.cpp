/*
 * Gives read access to a ZIP archive by normalised entry names and works out where links inside a
 * book lead. Opening builds the whole name index and checks the declared sizes against the limits
 * before any entry is unpacked; lookups then use only that index. The archive handle has one owner
 * at a time, passed from the open functions to the constructor and released by the destructor.
 * Link targets and entry names go through the same normalisation, which is what makes them
 * comparable.
 */
#include "import/epub_archive.h"

#include <zip.h>

#include <vector>

#include "import/import_error.h"

namespace quorvel::importer {
namespace {

std::string ZipErrorText(zip_error_t* error) {
  const char* s = zip_error_strerror(error);
  return s ? s : "unknown error";
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string PercentDecoded(std::string_view s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    // An incomplete or non-hex escape stays as written, and decoded output is not scanned again:
    // "%2541" becomes "%41".
    if (s[i] == '%' && i + 2 < s.size() && HexValue(s[i + 1]) >= 0 && HexValue(s[i + 2]) >= 0) {
      out += static_cast<char>(HexValue(s[i + 1]) * 16 + HexValue(s[i + 2]));
      i += 2;
    } else {
      out += s[i];
    }
  }
  return out;
}

}  // namespace

std::optional<std::string> NormalArchiveName(std::string_view name) {
  if (name.empty() || name.front() == '/' || name.front() == '\\') return std::nullopt;
  if (name.size() > 1 && name[1] == ':') return std::nullopt;  // a drive letter
  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= name.size()) {
    size_t end = name.find_first_of("/\\", start);
    if (end == std::string_view::npos) end = name.size();
    const std::string_view part = name.substr(start, end - start);
    if (part == "..") {
      if (parts.empty()) return std::nullopt;
      parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.emplace_back(part);
    }
    start = end + 1;
  }
  // A name such as "a/.." ends with no parts: it means the top folder, which is no entry.
  if (parts.empty()) return std::nullopt;
  std::string out;
  for (const std::string& p : parts) out += (out.empty() ? "" : "/") + p;
  return out;
}

std::optional<std::string> ResolveArchivePath(const std::string& base, std::string_view href) {
  // Fragment and query are cut before decoding, so an escaped "%23" stays part of the file name.
  href = href.substr(0, href.find('#'));
  href = href.substr(0, href.find('?'));
  // A bare "#note" leads to the document itself.
  if (href.empty()) return base;
  const size_t colon = href.find(':');
  // A colon marks a scheme only when no slash comes before it: "mailto:x" is refused, since find
  // gives npos, which is greater than the colon's position, while "a/b:c" goes on.
  if (colon != std::string_view::npos && href.find('/') > colon) return std::nullopt;  // a scheme
  if (href.front() == '/') return std::nullopt;
  const size_t slash = base.rfind('/');
  const std::string folder = slash == std::string::npos ? "" : base.substr(0, slash + 1);
  // Decoding comes before normalising so that escaped dots are resolved too: from
  // "text/ch1.xhtml", "%2E%2E/img/a%20b.png" gives "img/a b.png".
  return NormalArchiveName(folder + PercentDecoded(href));
}

EpubArchive::EpubArchive(zip* archive, const ArchiveLimits& limits) : zip_(archive) {
  const zip_int64_t count = zip_get_num_entries(zip_, 0);
  if (count < 0 || static_cast<uint64_t>(count) > limits.maxEntries) {
    // A constructor that throws gets no destructor call, so the handle must be released here.
    zip_discard(zip_);
    zip_ = nullptr;
    throw ImportError("the archive holds " + std::to_string(count) + " entries, more than the " +
                      std::to_string(limits.maxEntries) + " a book may have");
  }
  uint64_t total = 0;
  for (zip_int64_t i = 0; i < count; ++i) {
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(zip_, static_cast<zip_uint64_t>(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME)) continue;
    const uint64_t size = (st.valid & ZIP_STAT_SIZE) ? st.size : 0;
    total += size;
    // The size is also tested by itself, since a declared size near 2^64 could wrap total round to
    // a small sum.
    if (total > limits.maxTotalBytes || size > limits.maxTotalBytes) {
      zip_discard(zip_);
      zip_ = nullptr;
      throw ImportError("the archive unpacks to more than " + std::to_string(limits.maxTotalBytes >> 20) +
                        " MB, more than a book may hold (a ZIP bomb?)");
    }
    const std::optional<std::string> name = NormalArchiveName(st.name);
    // Names that climb out of the archive are never reached.
    if (!name || std::string_view(st.name).find("..") != std::string_view::npos) continue;
    Entry e;
    e.index = static_cast<uint64_t>(i);
    e.size = size;
    e.encrypted = (st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE;
    // emplace keeps the first entry when two names normalise to the same one, such as "a//b" and
    // "a/b".
    entries_.emplace(*name, e);
  }
}

EpubArchive::EpubArchive(EpubArchive&& other) noexcept : zip_(other.zip_), entries_(std::move(other.entries_)) {
  // Without this both destructors would discard the same handle.
  other.zip_ = nullptr;
}

EpubArchive::~EpubArchive() {
  if (zip_) zip_discard(zip_);
}

EpubArchive EpubArchive::OpenFile(const std::string& path, const ArchiveLimits& limits) {
  int code = 0;
  zip* z = zip_open(path.c_str(), ZIP_RDONLY, &code);
  if (!z) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    const std::string text = ZipErrorText(&error);
    zip_error_fini(&error);
    throw ImportError(path + ": not a readable EPUB archive (" + text + ")");
  }
  return EpubArchive(z, limits);
}

EpubArchive EpubArchive::OpenBytes(std::string_view bytes, const ArchiveLimits& limits) {
  zip_error_t error;
  zip_error_init(&error);
  // The 0 tells libzip not to free the buffer, which stays the caller's.
  zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
  if (!source) {
    zip_error_fini(&error);
    throw std::bad_alloc();
  }
  zip* z = zip_open_from_source(source, ZIP_RDONLY, &error);
  if (!z) {
    // A failed open leaves the source with the caller, while a successful one hands it to the
    // archive, so it is freed only on this path.
    zip_source_free(source);
    const std::string text = ZipErrorText(&error);
    zip_error_fini(&error);
    throw ImportError("not a readable EPUB archive (" + text + ")");
  }
  zip_error_fini(&error);
  return EpubArchive(z, limits);
}

std::optional<uint64_t> EpubArchive::Size(const std::string& name) const {
  const auto at = entries_.find(name);
  if (at == entries_.end()) return std::nullopt;
  return at->second.size;
}

bool EpubArchive::IsEncrypted(const std::string& name) const {
  const auto at = entries_.find(name);
  return at != entries_.end() && at->second.encrypted;
}

std::optional<std::string> EpubArchive::Read(const std::string& name, uint64_t maxBytes) const {
  const auto at = entries_.find(name);
  if (at == entries_.end() || at->second.size > maxBytes) return std::nullopt;
  if (at->second.encrypted) throw ImportError(name + " is encrypted: the book is protected (DRM) and cannot be imported");
  zip_file_t* file = zip_fopen_index(zip_, at->second.index, 0);
  if (!file) throw ImportError(name + ": cannot be read from the archive (" + ZipErrorText(zip_get_error(zip_)) + ")");
  // Reads one byte more than declared, to catch data longer than its header says.
  std::string bytes(static_cast<size_t>(at->second.size) + 1, '\0');
  size_t got = 0;
  while (got < bytes.size()) {
    const zip_int64_t n = zip_fread(file, bytes.data() + got, bytes.size() - got);
    if (n < 0) {
      const std::string text = ZipErrorText(zip_file_get_error(file));
      zip_fclose(file);
      throw ImportError(name + ": damaged in the archive (" + text + ")");
    }
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  zip_fclose(file);
  // For a declared size of 10 the loop asks for 11 bytes: getting 11 means too much data, getting
  // 9 a truncated entry, and both fail here.
  if (got != at->second.size) throw ImportError(name + ": its size in the archive is wrong (damaged archive)");
  bytes.resize(got);
  return bytes;
}

}  // namespace quorvel::importer
