// Writing a complete title file from a TitleDescription.
//
// Record map: formats 0 and 1 write the header record, the contents record,
// the phrase dictionary, the phrase tree and then the chapters (record 4 +
// k). Formats 2-4 write the header record, dictionary, tree, the A contents
// entry records and B name records, one spare record, then the chapters
// (record 4 + A + B + k). After the chapters: formats 2 and 3 the index
// list (header record and its entry, name and target records) when the
// description has one, its header record in the header's list record
// (0xFFFF otherwise); format 4 the list directory and each list, then the
// intro image and the intro text record, each named by its header field.
// The reader's chapter count is so exactly the number of chapters written.
//
// Throws MakerError (with a text fit for the user) when the description
// cannot be written.
#pragma once

#include <cstdint>
#include <string>

#include "maker/byte_writer.h"
#include "maker/pdb_writer.h"
#include "maker/phrase_compressor.h"
#include "maker/title_description.h"

namespace quorvel::maker {

inline constexpr uint8_t kEndCode = 0x03;

// The stream with an end code appended unless one already ends it: the
// content parser's first 0x03 that is not the parameter of 0x0E or 0x1F.
std::string WithEndCode(std::string stream);

struct WrittenTitle {
  Bytes file;
  CompressionStats stats;
  uint16_t firstChapterRecord = 0;
};

// The title's records, ready for LayOutPdb (tests change them to make
// damaged titles). stats, when given, receives the compression figures.
PdbDatabase BuildTitleDatabase(const TitleDescription& title, const CompressorOptions& options = {},
                               CompressionStats* stats = nullptr, uint16_t* firstChapterRecord = nullptr);

WrittenTitle WriteTitle(const TitleDescription& title, const CompressorOptions& options = {});

}  // namespace quorvel::maker
