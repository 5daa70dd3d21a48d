/*
 * Turns an index list into binary records and writes the directory that names several lists.
 * WriteIndexListRecords goes through the entries once: it checks each, stores its strings through
 * two NameRecords and puts the record numbers and offsets they return into the 8-byte entry. The
 * header is built last, because it needs the final record counts, yet goes out first.
 */
#include "maker/index_list_writer.h"

#include <tuple>

#include "maker/content_builder.h"
#include "maker/maker_error.h"
#include "maker/prefix_name_encoder.h"

namespace quorvel::maker {
namespace {

constexpr size_t kFullNameInterval = 16;
constexpr size_t kMaxNameRecordBytes = 0xFFFF;
constexpr size_t kMaxRelativeRecords = 256;  // name and target record numbers are 8-bit
constexpr uint16_t kNoTargetOffset = 0xFFFF;
constexpr size_t kListNameField = 32;

// Prefix-coded names spread over records of at most 65,535 bytes.
class NameRecords {
 public:
  explicit NameRecords(const char* what) : what_(what) {}

  // Stores name for entry i; gives (record, offset).
  std::pair<uint8_t, uint16_t> Add(const std::string& name, size_t i) {
    // i is the entry's index in the list, not a count of the names stored here, so full names fall
    // due at entries 0, 16, 32 and so on.
    const bool fresh = records_.empty() || i % kFullNameInterval == 0;
    Bytes stored = encoder_.Encode(name, fresh);
    if (records_.empty() || records_.back().size() + stored.size() > kMaxNameRecordBytes) {
      if (records_.size() == kMaxRelativeRecords) {
        throw MakerError(std::string("an index list's ") + what_ + " need more than 256 records");
      }
      records_.emplace_back();
      // The first encoding may share a prefix with a name in the record just closed. A record must
      // be readable from its own start, so the name is encoded again in full.
      if (!fresh) stored = encoder_.Encode(name, true);
    }
    Bytes& record = records_.back();
    // The size check above keeps the record within 65,535 bytes, so the cast loses nothing.
    const auto offset = static_cast<uint16_t>(record.size());
    record.insert(record.end(), stored.begin(), stored.end());
    return {static_cast<uint8_t>(records_.size() - 1), offset};
  }
  // The next name has no predecessor to share a prefix with.
  void Break() { encoder_.Reset(); }

  std::vector<Bytes>& Records() { return records_; }

 private:
  const char* what_;
  PrefixNameEncoder encoder_;
  std::vector<Bytes> records_;
};

void CheckEntry(const IndexEntryDescription& e) {
  if (e.name.empty()) throw MakerError("an index entry needs a name");
  if (e.name.size() > kMaxEntryName) {
    throw MakerError("index entry \"" + e.name + "\" is longer than 127 bytes");
  }
  CheckNameBytes(e.name, "index entry");
  if (e.target.size() > kMaxTargetName) {
    throw MakerError("index entry \"" + e.name + "\" names a target longer than 32 bytes: \"" + e.target + "\"");
  }
  CheckNameBytes(e.target, "index entry target");
  // Chapters are stored plus one in 16 bits, so 65535 would wrap to 0.
  if (e.chapter == 0xFFFF) throw MakerError("index entry \"" + e.name + "\" leads to chapter 65535");
}

}  // namespace

Bytes WriteListHeader(uint32_t entryCount, uint16_t entryRecords, uint16_t nameRecords, uint16_t targetRecords) {
  Bytes r;
  Append32(r, entryCount);
  Append32(r, 0);
  Append16(r, entryRecords);
  Append16(r, nameRecords);
  Append16(r, targetRecords);
  Append16(r, 3);
  Append16(r, 0);
  return r;
}

std::vector<Bytes> WriteIndexListRecords(const IndexListDescription& list) {
  if (list.entries.size() > 0xFFFFFFFFu) throw MakerError("an index list holds at most 2^32 - 1 entries");
  std::vector<Bytes> entryRecords(1);
  NameRecords names("names");
  NameRecords targets("target names");
  for (size_t i = 0; i < list.entries.size(); ++i) {
    const IndexEntryDescription& e = list.entries[i];
    CheckEntry(e);
    // Entry 8000 opens the second record. The first exists from the start, so an empty list still
    // has one.
    if (i > 0 && i % kListEntriesPerRecord == 0) entryRecords.emplace_back();
    const auto [nameRecord, nameOffset] = names.Add(e.name, i);
    // 0xFF is also the number of a 256th target record, so it is the offset 0xFFFF that marks a
    // missing target.
    uint8_t targetRecord = 0xFF;
    uint16_t targetOffset = kNoTargetOffset;
    if (e.target.empty()) {
      // Targets are coded against the previous entry's, and this entry has none to offer, so the
      // next target must not share a prefix with an older one.
      targets.Break();
    } else {
      std::tie(targetRecord, targetOffset) = targets.Add(e.target, i);
    }
    Bytes& r = entryRecords.back();
    Append16(r, nameOffset);
    Append16(r, targetOffset);
    Append16(r, static_cast<uint16_t>(e.chapter + 1u));
    r.push_back(nameRecord);
    r.push_back(targetRecord);
  }
  // An empty list thus gives three records: the header, an empty entry record and an empty name
  // record. The number of target records may be zero.
  if (names.Records().empty()) names.Records().emplace_back();
  // At 8000 entries a record this allows 524,280,000 entries, a tighter limit than the 32-bit
  // count checked at the start.
  if (entryRecords.size() > 0xFFFF) throw MakerError("an index list needs more than 65535 entry records");

  std::vector<Bytes> out;
  out.push_back(WriteListHeader(static_cast<uint32_t>(list.entries.size()), static_cast<uint16_t>(entryRecords.size()),
                                static_cast<uint16_t>(names.Records().size()),
                                static_cast<uint16_t>(targets.Records().size())));
  for (Bytes& r : entryRecords) out.push_back(std::move(r));
  for (Bytes& r : names.Records()) out.push_back(std::move(r));
  for (Bytes& r : targets.Records()) out.push_back(std::move(r));
  return out;
}

Bytes WriteListDirectory(const std::vector<ListDirectoryEntry>& lists) {
  if (lists.size() > 0xFFFF) throw MakerError("a list directory holds at most 65535 lists");
  Bytes r;
  Append16(r, static_cast<uint16_t>(lists.size()));
  for (const ListDirectoryEntry& l : lists) {
    if (l.name.empty() || l.name.size() > kMaxListName) {
      throw MakerError("list name \"" + l.name + "\" must be 1-31 bytes");
    }
    if (l.name.find('\0') != std::string::npos) throw MakerError("list name \"" + l.name + "\" holds a zero byte");
    std::string field = l.name;
    // A name of at most 31 bytes leaves at least one zero in the field to end it; a zero inside
    // the name would end it early, hence the check above.
    field.resize(kListNameField, '\0');
    AppendBytes(r, field);
    Append16(r, l.headerRecord);
  }
  return r;
}

}  // namespace quorvel::maker
