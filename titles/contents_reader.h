// Reading a title's contents records into its contents tree.
#pragma once

#include <string>

#include "platform/files.h"
#include "titles/contents_tree.h"
#include "titles/header_record.h"
#include "titles/pdb_container.h"

namespace quorvel {

// Longest decoded contents name of each layout; longer names are cut.
inline constexpr size_t kFormat0NameMax = 79;
inline constexpr size_t kFormat1NameMax = 59;
inline constexpr size_t kEntryRecordNameMax = 254;
// Formats 2-4: entries per contents entry record, and the name window.
inline constexpr size_t kContentsEntriesPerRecord = 8000;
inline constexpr size_t kContentsEntrySize = 8;
inline constexpr size_t kContentsNameWindow = 128;

// Reads the contents entries of an open title file by its format's layout
// (format 0: record 1 up to the 0xFF flag byte or the record's end; format
// 1: record 1 with its count, entries and name area; formats 2-4: the entry
// records from record 3 and the name records after them) and builds the
// tree. Throws TitleFormatError (naming path) for an entry or name outside
// its records, platform::FileError for file errors.
ContentsList ReadContents(platform::IFile& file, const PdbContainer& container, const TitleHeader& header,
                          const std::string& path);

}  // namespace quorvel
