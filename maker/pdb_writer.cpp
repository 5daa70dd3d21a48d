/*
 * Writes a record database in two steps: LayOut checks the limits and assigns offsets, and
 * HeaderAndList turns the result into bytes. SerializePdb then appends the image's body, while
 * WritePdb has no body laid out and appends the records straight from the database. Both must
 * append them in the order in which LayOut assigned offsets.
 */
#include "maker/pdb_writer.h"

#include <algorithm>

#include "maker/maker_error.h"

namespace quorvel::maker {
namespace {

constexpr size_t kHeaderSize = 78;
constexpr size_t kEntrySize = 8;

// The image of db; its body only when withBody (else the records, in
// order, are what follows the record list).
PdbImage LayOut(const PdbDatabase& db, bool withBody) {
  if (db.name.size() > 32) {
    throw MakerError("database name \"" + db.name + "\" is longer than 32 bytes");
  }
  if (db.records.size() > 0xFFFF) {
    throw MakerError("a database holds at most 65535 records, not " + std::to_string(db.records.size()));
  }
  PdbImage image;
  // The header starts out zeroed, so a shorter name is already terminated; one of exactly 32 bytes
  // has no terminator.
  std::copy(db.name.begin(), db.name.end(), image.header.begin());
  std::copy(db.type.begin(), db.type.end(), image.header.begin() + 60);
  std::copy(db.creator.begin(), db.creator.end(), image.header.begin() + 64);

  // The first record begins right after the list: with two records at 78 + 2 × 8 = 94.
  uint64_t offset = kHeaderSize + kEntrySize * db.records.size();
  size_t total = 0;
  for (const PdbRecord& r : db.records) total += r.data.size();
  // Offsets are stored in 32 bits; this check keeps the narrowing below exact.
  if (offset + total > 0xFFFFFFFFull) throw MakerError("database larger than 4 GB");
  if (withBody) image.body.reserve(total);
  image.entries.reserve(db.records.size());
  for (const PdbRecord& r : db.records) {
    image.entries.push_back({static_cast<uint32_t>(offset), r.attributes, r.uniqueId});
    if (withBody) image.body.insert(image.body.end(), r.data.begin(), r.data.end());
    offset += r.data.size();
  }
  return image;
}

// The image's header and record list, with room for bodyBytes more.
Bytes HeaderAndList(const PdbImage& image, size_t bodyBytes) {
  Bytes out(image.header.begin(), image.header.end());
  // LayOut's limit of 65535 records makes this cast exact for an image left as it was laid out.
  const uint16_t count = image.recordCount.value_or(static_cast<uint16_t>(image.entries.size()));
  Put16(out, 76, count);
  out.reserve(out.size() + kEntrySize * image.entries.size() + bodyBytes);
  for (const PdbEntry& e : image.entries) {
    Append32(out, e.offset);
    out.push_back(e.attributes);
    // The low 24 bits go out, high byte first: 0x01020304 is stored as 02 03 04.
    out.push_back(static_cast<uint8_t>(e.uniqueId >> 16));
    out.push_back(static_cast<uint8_t>(e.uniqueId >> 8));
    out.push_back(static_cast<uint8_t>(e.uniqueId));
  }
  return out;
}

}  // namespace

PdbImage LayOutPdb(const PdbDatabase& db) { return LayOut(db, true); }

Bytes SerializePdb(const PdbImage& image) {
  Bytes out = HeaderAndList(image, image.body.size());
  out.insert(out.end(), image.body.begin(), image.body.end());
  return out;
}

Bytes WritePdb(const PdbDatabase& db) {
  // The records are copied once, straight into the file.
  size_t total = 0;
  for (const PdbRecord& r : db.records) total += r.data.size();
  Bytes out = HeaderAndList(LayOut(db, false), total);
  for (const PdbRecord& r : db.records) out.insert(out.end(), r.data.begin(), r.data.end());
  return out;
}

}  // namespace quorvel::maker
