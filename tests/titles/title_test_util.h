// Test helpers for CTitle: record builders for the five formats, a user
// interface that records its messages, and a memory file system to put the
// titles in.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "maker/byte_writer.h"
#include "maker/pdb_writer.h"
#include "platform/memory_file_system.h"
#include "platform/user_interface.h"
#include "titles/title.h"

namespace quorvel::testing {

using maker::Bytes;

class RecordingUi : public platform::IUserInterface {
 public:
  int MessageBox(const std::string& text, const std::string&, unsigned) override {
    messages.push_back(text);
    return platform::kIdOk;
  }
  std::vector<std::string> messages;
};

// The one-root tree of two leaves: bit 0 is "Hi", bit 1 the end code.
inline Bytes HiTree() { return {0xC0, 0x20, 0x00, 0x10, 0x02}; }
inline Bytes HiDictionary() { return {'H', 'i', 0x03}; }
inline Bytes HiChapter() { return {0x20}; }  // "HiHi" and the end code

struct HeaderFields {
  uint16_t flags = 0;
  uint16_t listRecord = 0xFFFF;
  uint16_t entryRecords = 1;  // A
  uint16_t nameRecords = 1;   // B
  uint32_t titleId = 0;
  uint16_t introImage = 0;
  uint16_t introText = 0;
  std::string cover;
};

inline uint16_t FormatWord(int format) { return format == 0 ? 0x0100 : static_cast<uint16_t>(format + 1); }

// A header record of the format's length.
inline Bytes HeaderRecord(int format, const HeaderFields& f = {}) {
  static constexpr size_t kLengths[] = {10, 24, 38, 72, 208};
  Bytes r(kLengths[format], 0);
  maker::Put16(r, 0, FormatWord(format));
  if (format >= 2) {
    maker::Put16(r, 24, f.flags);
    maker::Put16(r, 28, f.listRecord);
    maker::Put16(r, 30, f.entryRecords);
    maker::Put16(r, 32, f.nameRecords);
    maker::Put32(r, 34, f.titleId);
  }
  if (format == 4) {
    maker::Put16(r, 72, f.introImage);
    maker::Put16(r, 74, f.introText);
    std::copy(f.cover.begin(), f.cover.end(), r.begin() + 92);
  }
  return r;
}

// One contents entry: flags, chapter index (formats 1-4), the stored
// (prefix-coded) name without its zero byte.
struct Entry {
  uint8_t flags;
  uint16_t chapter;
  std::string stored;
};

inline Bytes Format0Contents(const std::vector<Entry>& entries, bool terminate = true) {
  Bytes r;
  for (const Entry& e : entries) {
    r.push_back(e.flags);
    maker::AppendBytes(r, e.stored);
    r.push_back(0);
  }
  if (terminate) r.push_back(0xFF);
  return r;
}

inline Bytes Format1Contents(const std::vector<Entry>& entries) {
  Bytes r;
  maker::Append16(r, static_cast<uint16_t>(entries.size()));
  Bytes area;
  for (const Entry& e : entries) {
    maker::Append16(r, static_cast<uint16_t>(area.size()));
    maker::Append16(r, e.chapter);
    maker::Append16(r, 0);
    r.push_back(e.flags);
    maker::AppendBytes(area, e.stored);
    area.push_back(0);
  }
  r.insert(r.end(), area.begin(), area.end());
  return r;
}

// Formats 2-4: the entry records (8000 entries each) and one name record.
inline std::pair<std::vector<Bytes>, Bytes> EntryRecords(const std::vector<Entry>& entries) {
  std::vector<Bytes> records(1);
  maker::Append16(records[0], static_cast<uint16_t>(entries.size()));
  Bytes names;
  for (size_t i = 0; i < entries.size(); ++i) {
    if (i > 0 && i % 8000 == 0) records.emplace_back();
    Bytes& r = records.back();
    maker::Append16(r, static_cast<uint16_t>(names.size()));
    maker::Append16(r, entries[i].chapter);
    maker::Append16(r, 0);
    r.push_back(entries[i].flags);
    r.push_back(0);  // name record 0
    maker::AppendBytes(names, entries[i].stored);
    names.push_back(0);
  }
  return {records, names};
}

inline maker::PdbDatabase Database(std::string name, std::vector<Bytes> records) {
  maker::PdbDatabase db;
  db.name = std::move(name);
  for (Bytes& r : records) db.records.push_back({std::move(r)});
  return db;
}

// A whole, well-formed title of any format with the given contents and
// chapters (each chapter a compressed record for the Hi tables). Formats
// 2-4 get the unused record after the contents and, when given, extra
// records after the chapters.
inline Bytes TitleFile(int format, const std::vector<Entry>& entries, size_t chapters, HeaderFields fields = {},
                       std::vector<Bytes> extra = {}, const std::string& name = "Atlas") {
  std::vector<Bytes> records;
  if (format <= 1) {
    records = {HeaderRecord(format, fields), format == 0 ? Format0Contents(entries) : Format1Contents(entries),
               HiDictionary(), HiTree()};
  } else {
    auto [entryRecords, names] = EntryRecords(entries);
    fields.entryRecords = static_cast<uint16_t>(entryRecords.size());
    fields.nameRecords = 1;
    records = {HeaderRecord(format, fields), HiDictionary(), HiTree()};
    for (Bytes& r : entryRecords) records.push_back(std::move(r));
    records.push_back(std::move(names));
    records.push_back({0});  // not used by the reader
  }
  for (size_t k = 0; k < chapters; ++k) records.push_back(HiChapter());
  for (Bytes& r : extra) records.push_back(std::move(r));
  return maker::WritePdb(Database(name, std::move(records)));
}

// The default contents: a book with two chapters.
inline std::vector<Entry> BookOfTwo() {
  return {{0x40, 0, "Book"}, {0x00, 0, "One"}, {0x01, 1, "Two"}};
}

class TitleTestBase : public ::testing::Test {
 protected:
  static constexpr const char* kPath = "\\My Documents\\Atlas.pdb";
  void Put(const Bytes& bytes, const std::string& path = kPath) { fs.AddFile(path, bytes); }
  platform::MemoryFileSystem fs;
  RecordingUi ui;
};

}  // namespace quorvel::testing
