#include "maker/pdb_writer.h"

#include <algorithm>

#include "maker/maker_error.h"

namespace quorvel::maker {
namespace {

constexpr size_t kHeaderSize = 78;
constexpr size_t kEntrySize = 8;

}  // namespace

PdbImage LayOutPdb(const PdbDatabase& db) {
  if (db.name.size() > 32) {
    throw MakerError("database name \"" + db.name + "\" is longer than 32 bytes");
  }
  if (db.records.size() > 0xFFFF) {
    throw MakerError("a database holds at most 65535 records, not " + std::to_string(db.records.size()));
  }
  PdbImage image;
  std::copy(db.name.begin(), db.name.end(), image.header.begin());
  std::copy(db.type.begin(), db.type.end(), image.header.begin() + 60);
  std::copy(db.creator.begin(), db.creator.end(), image.header.begin() + 64);

  uint64_t offset = kHeaderSize + kEntrySize * db.records.size();
  size_t total = 0;
  for (const PdbRecord& r : db.records) total += r.data.size();
  if (offset + total > 0xFFFFFFFFull) throw MakerError("database larger than 4 GB");
  image.body.reserve(total);
  for (const PdbRecord& r : db.records) {
    image.entries.push_back({static_cast<uint32_t>(offset), r.attributes, r.uniqueId});
    image.body.insert(image.body.end(), r.data.begin(), r.data.end());
    offset += r.data.size();
  }
  return image;
}

Bytes SerializePdb(const PdbImage& image) {
  Bytes out(image.header.begin(), image.header.end());
  const uint16_t count = image.recordCount.value_or(static_cast<uint16_t>(image.entries.size()));
  Put16(out, 76, count);
  out.reserve(out.size() + kEntrySize * image.entries.size() + image.body.size());
  for (const PdbEntry& e : image.entries) {
    Append32(out, e.offset);
    out.push_back(e.attributes);
    out.push_back(static_cast<uint8_t>(e.uniqueId >> 16));
    out.push_back(static_cast<uint8_t>(e.uniqueId >> 8));
    out.push_back(static_cast<uint8_t>(e.uniqueId));
  }
  out.insert(out.end(), image.body.begin(), image.body.end());
  return out;
}

}  // namespace quorvel::maker
