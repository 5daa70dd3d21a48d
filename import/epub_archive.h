// Reading an EPUB's ZIP archive through libzip, in memory only: nothing is
// ever extracted to disk, and entries are found by their normalised names,
// so an entry named with ".." or an absolute path is never reached.
//
// The archive is bounded before anything is read: at most maxEntries
// entries and maxTotalBytes of uncompressed data declared, and each read
// stops at its own bound and at the entry's declared size, so a ZIP bomb or
// a lying header costs no more than the bounds. Throws ImportError.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

struct zip;

namespace quorvel::importer {

struct ArchiveLimits {
  uint64_t maxEntries = 20000;
  uint64_t maxTotalBytes = uint64_t{1} << 30;  // declared uncompressed size of all entries
};

class EpubArchive {
 public:
  // Opens the archive at a host path, or the archive held in bytes (which
  // must outlive the archive).
  static EpubArchive OpenFile(const std::string& path, const ArchiveLimits& limits);
  static EpubArchive OpenBytes(std::string_view bytes, const ArchiveLimits& limits);
  EpubArchive(EpubArchive&& other) noexcept;
  EpubArchive& operator=(EpubArchive&&) = delete;
  ~EpubArchive();

  bool Has(const std::string& name) const { return entries_.count(name) != 0; }
  // The entry's declared uncompressed size; nullopt when there is none.
  std::optional<uint64_t> Size(const std::string& name) const;
  // True when the entry is stored encrypted (ZIP encryption).
  bool IsEncrypted(const std::string& name) const;
  // The entry's bytes; nullopt when there is no such entry or it is larger
  // than maxBytes. Throws ImportError when it cannot be read (damaged data,
  // a wrong checksum).
  std::optional<std::string> Read(const std::string& name, uint64_t maxBytes) const;

 private:
  struct Entry {
    uint64_t index = 0;
    uint64_t size = 0;
    bool encrypted = false;
  };
  explicit EpubArchive(zip* archive, const ArchiveLimits& limits);

  zip* zip_ = nullptr;
  std::map<std::string, Entry> entries_;
};

// The archive name an href in the document `base` (an archive name) leads
// to, without its fragment; nullopt when it leaves the archive (a scheme,
// an absolute path, ".." above the top). Percent escapes are decoded.
std::optional<std::string> ResolveArchivePath(const std::string& base, std::string_view href);

// The normalised form of an archive name ("a/./b/../c" is "a/c");
// nullopt when it is absolute or climbs above the top.
std::optional<std::string> NormalArchiveName(std::string_view name);

}  // namespace quorvel::importer
