// Small index-list files for the index list tests: lists, directories and
// favourites files laid out record by record with the PDB writer.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "maker/byte_writer.h"
#include "maker/pdb_writer.h"
#include "maker/title_writer.h"

namespace quorvel::index_fixture {

using maker::Bytes;

// One entry as stored: its name bytes (prefix codes included, without the
// zero), chapter number, target name bytes or none.
struct StoredEntry {
  StoredEntry(std::string n, uint16_t chapter = 1, std::optional<std::string> t = std::nullopt)
      : name(std::move(n)), chapterNumber(chapter), target(std::move(t)) {}
  std::string name;
  uint16_t chapterNumber;
  std::optional<std::string> target;
};

inline Bytes ListHeaderRecord(uint32_t count, uint16_t a, uint16_t b, uint16_t c) {
  Bytes r;
  maker::Append32(r, count);
  maker::Append32(r, 0);
  maker::Append16(r, a);
  maker::Append16(r, b);
  maker::Append16(r, c);
  maker::Append16(r, 3);
  maker::Append16(r, 0);
  return r;
}

// The records of a list: header, entry records (8000 entries each), one
// name record and one target record (when any entry has a target).
inline std::vector<Bytes> ListRecords(const std::vector<StoredEntry>& entries) {
  Bytes names, targets;
  std::vector<Bytes> entryRecords(1);
  bool anyTarget = false;
  for (const StoredEntry& e : entries) {
    if (entryRecords.back().size() == 8000 * 8) entryRecords.emplace_back();
    Bytes& rec = entryRecords.back();
    maker::Append16(rec, static_cast<uint16_t>(names.size()));
    maker::Append16(rec, e.target ? static_cast<uint16_t>(targets.size()) : 0xFFFF);
    maker::Append16(rec, e.chapterNumber);
    rec.push_back(0);
    rec.push_back(e.target ? 0 : 0xFF);
    maker::AppendBytes(names, e.name);
    names.push_back(0);
    if (e.target) {
      anyTarget = true;
      maker::AppendBytes(targets, *e.target);
      targets.push_back(0);
    }
  }
  std::vector<Bytes> out;
  out.push_back(ListHeaderRecord(static_cast<uint32_t>(entries.size()),
                                 static_cast<uint16_t>(entryRecords.size()), 1, anyTarget ? 1 : 0));
  for (Bytes& r : entryRecords) out.push_back(std::move(r));
  out.push_back(std::move(names));
  if (anyTarget) out.push_back(std::move(targets));
  return out;
}

struct Descriptor {
  std::string name;
  uint16_t headerRecord;
};

inline Bytes DirectoryRecord(const std::vector<Descriptor>& lists, std::optional<uint16_t> count = {}) {
  Bytes r;
  maker::Append16(r, count.value_or(static_cast<uint16_t>(lists.size())));
  for (const Descriptor& d : lists) {
    std::string name = d.name;
    name.resize(32, '\0');
    maker::AppendBytes(r, name);
    maker::Append16(r, d.headerRecord);
  }
  return r;
}

inline Bytes Pdb(const std::string& name, const std::vector<Bytes>& records) {
  maker::PdbDatabase db;
  db.name = name;
  for (const Bytes& r : records) db.records.push_back({r, 0, 0});
  return maker::WritePdb(db);
}

// A favourites file: record 0 the directory with "My Favorites", then the list.
inline Bytes FavoritesFile(const std::vector<StoredEntry>& entries) {
  std::vector<Bytes> records{DirectoryRecord({{"My Favorites", 1}})};
  for (Bytes& r : ListRecords(entries)) records.push_back(std::move(r));
  return Pdb("Favorites", records);
}

// A title written by the maker with index lists after its chapters:
// formats 2 and 3 the first list as the title's index, format 4 every list
// after the directory naming them; the header's list record points at
// the index or directory.
inline Bytes TitleWithLists(const maker::TitleDescription& d,
                            const std::vector<std::pair<std::string, std::vector<StoredEntry>>>& lists) {
  maker::PdbDatabase db = maker::BuildTitleDatabase(d);
  uint16_t listRecord = 0xFFFF;
  if (!lists.empty()) {
    listRecord = static_cast<uint16_t>(db.records.size());
    if (d.format == 4) db.records.push_back({});  // the directory, filled below
  }
  std::vector<Descriptor> directory;
  for (const auto& [name, entries] : lists) {
    directory.push_back({name, static_cast<uint16_t>(db.records.size())});
    for (Bytes& r : ListRecords(entries)) db.records.push_back({std::move(r), 0, 0});
    if (d.format != 4) break;
  }
  if (d.format == 4 && !lists.empty()) db.records[listRecord].data = DirectoryRecord(directory);
  maker::Put16(db.records[0].data, 28, listRecord);
  return maker::WritePdb(db);
}

}  // namespace quorvel::index_fixture
