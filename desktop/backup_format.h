// The notes backup files Annotations.bak and Bookmarks.bak, byte for byte.
//
// Little-endian. A file is an unsigned 16-bit count N, then N records with
// no padding and no trailer. An annotation record: position (signed
// 32-bit), chapter (16-bit), title name, text. A bookmark record: title
// name, chapter name, description, note (strings), category (signed
// 32-bit), chapter (16-bit), position (signed 32-bit).
//
// A string is a length prefix and then its characters: one byte each, in
// the device code page (Windows-1252), for a string the code page holds;
// otherwise the wide form: the byte 0xFF, the 16-bit value 0xFFFE, then a
// length prefix of UTF-16 code units and the units. A length prefix is one
// byte below 255; else 0xFF and a 16-bit length up to 65,533; else 0xFF,
// the 16-bit value 0xFFFF and a 32-bit length.
//
// Parsing checks the whole file before anything uses it: every length
// within the file, no wide marker inside a wide prefix, N whole records.
// Bytes after the N records are not read but counted: a writer that
// saturated the count at 65,535 wrote more records than it counts.
// Pure functions, thread-safe.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "notes/bookmark.h"

namespace quorvel {

// The most records a backup file can count.
inline constexpr size_t kMaxBackupRecords = 0xFFFF;
// Backup files larger than this are not read.
inline constexpr uint64_t kMaxBackupFileBytes = 256u << 20;

struct AnnotationBackupRecord {
  int32_t position = 0;
  uint16_t chapter = 0;
  std::u16string titleName;
  std::u16string text;
  bool operator==(const AnnotationBackupRecord&) const = default;
};

// A bookmark record is a Bookmark (notes/bookmark.h), field for field.

// Appends one string in the encoding above.
void AppendBackupString(std::vector<uint8_t>& out, std::u16string_view text);

// Whole files. The records must number at most kMaxBackupRecords
// (std::length_error otherwise).
std::vector<uint8_t> EncodeAnnotationBackup(const std::vector<AnnotationBackupRecord>& records);
std::vector<uint8_t> EncodeBookmarkBackup(const std::vector<Bookmark>& records);

// Reads a whole file. False, with why set to what is wrong and where
// ("the string at byte 17 runs past the end of the file"), when the file
// does not hold the records its count announces; records is then empty.
// unreadBytes, when given, receives the number of bytes after them.
bool ParseAnnotationBackup(std::span<const uint8_t> file, std::vector<AnnotationBackupRecord>& records,
                           std::string& why, size_t* unreadBytes = nullptr);
bool ParseBookmarkBackup(std::span<const uint8_t> file, std::vector<Bookmark>& records, std::string& why,
                         size_t* unreadBytes = nullptr);

}  // namespace quorvel
