/*
 * Builds and takes apart favourites files, in which only the entry table and the names behind it
 * vary in size. New lays out a whole file from nothing; the constructor checks existing bytes and
 * records where the names start and how far they run. Added and Removed work from those two
 * numbers and the parsed entries. They return a new byte vector and leave the object as it was, so
 * a further change needs a FavoritesFile built from the result. ReadFavoritesFile is the way in
 * from disk; writing the bytes back is left to the caller.
 */
#include "titles/favorites_file.h"

#include <algorithm>
#include <cstring>
#include <numeric>
#include <set>

#include "titles/byte_order.h"

namespace quorvel {
namespace {

constexpr size_t kHeaderSize = 78;
constexpr size_t kRecordCountAt = 76;
constexpr size_t kRecordListAt = 78;
// The list of 4 records ends at 78 + 4 * 8 = 110 and two zero bytes follow; 112 + 36 = 148 and 148
// + 18 = 166 give the next two places. These stay fixed for any entry count; only record 3 moves.
constexpr size_t kDirectoryAt = 112;  // record 0
constexpr size_t kListHeaderAt = 148;  // record 1
constexpr size_t kEntriesAt = 166;    // record 2
constexpr size_t kEntrySize = 8;
constexpr uint32_t kRecordIdBase = 0x406F8000;  // attribute 0x40, unique IDs from 0x6F8000
constexpr uint8_t kDate[] = {0xAD, 0xC0, 0xBE, 0xA0};

// Most significant byte first, whatever the host's order. The bytes must already exist: none of
// the Put helpers grows the vector.
void Put16(std::vector<uint8_t>& out, size_t at, uint16_t v) {
  out[at] = static_cast<uint8_t>(v >> 8);
  out[at + 1] = static_cast<uint8_t>(v);
}

void Put32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
  Put16(out, at, static_cast<uint16_t>(v >> 16));
  Put16(out, at + 2, static_cast<uint16_t>(v));
}

// Adds no zero byte: padding and terminators must come from a zero-filled buffer, as in New, or be
// written separately, as in Added.
void PutBytes(std::vector<uint8_t>& out, size_t at, std::string_view bytes) {
  std::copy(bytes.begin(), bytes.end(), out.begin() + static_cast<std::ptrdiff_t>(at));
}

// Record 1 with entry count n: n, 0, one entry record, one name record, no
// target records, 3, 0.
void PutListHeader(std::vector<uint8_t>& out, uint32_t n) {
  Put32(out, kListHeaderAt, n);
  Put32(out, kListHeaderAt + 4, 0);
  Put16(out, kListHeaderAt + 8, 1);
  Put16(out, kListHeaderAt + 10, 1);
  Put16(out, kListHeaderAt + 12, 0);
  Put16(out, kListHeaderAt + 14, 3);
  Put16(out, kListHeaderAt + 16, 0);
}

void PutEntry(std::vector<uint8_t>& out, size_t at, uint16_t nameOffset, uint16_t chapterNumber) {
  Put16(out, at, nameOffset);
  Put16(out, at + 2, 0xFFFF);  // no target
  Put16(out, at + 4, chapterNumber);
  out[at + 6] = 0;     // the first name record
  out[at + 7] = 0xFF;  // no target record
}

// Leaving the constructor by exception means no FavoritesFile exists for bytes that failed a
// check.
[[noreturn]] void Bad(const std::string& why) { throw FavoritesFileError(why); }

}  // namespace

std::vector<uint8_t> FavoritesFile::New(std::string_view titleName, const std::vector<NewEntry>& entries) {
  const size_t n = entries.size();
  const size_t namesAt = kEntriesAt + kEntrySize * n;
  size_t namesSize = 0;
  for (const NewEntry& e : entries) namesSize += e.name.size() + 1;
  // Sized once and zero-filled, so name terminators and title padding need no writes. Names "Ant"
  // and "Bee" put record 3 at 166 + 16 = 182 and make 182 + 8 = 190 bytes.
  std::vector<uint8_t> out(namesAt + namesSize, 0);
  PutBytes(out, 0, titleName.substr(0, kMaxFavoritesTitleName));
  Put16(out, 32, 0x0008);  // attributes; version 0
  std::copy(std::begin(kDate), std::end(kDate), out.begin() + 36);  // created
  std::copy(std::begin(kDate), std::end(kDate), out.begin() + 40);  // modified
  PutBytes(out, 60, "Favo");
  PutBytes(out, 64, "CTx1");
  Put16(out, kRecordCountAt, 4);
  const size_t offsets[] = {kDirectoryAt, kListHeaderAt, kEntriesAt, namesAt};
  for (uint32_t i = 0; i < 4; ++i) {
    Put32(out, kRecordListAt + 8 * i, static_cast<uint32_t>(offsets[i]));
    Put32(out, kRecordListAt + 8 * i + 4, kRecordIdBase + i);
  }
  Put16(out, kDirectoryAt, 1);
  PutBytes(out, kDirectoryAt + 2, kFavoritesListNameBytes);
  Put16(out, kDirectoryAt + 34, 1);
  PutListHeader(out, static_cast<uint32_t>(n));

  // Offsets are noted in the order given, since the names are stored in that order; only the
  // entries are sorted.
  std::vector<uint16_t> nameOffsets;
  size_t at = 0;
  for (const NewEntry& e : entries) {
    nameOffsets.push_back(static_cast<uint16_t>(at));
    PutBytes(out, namesAt + at, e.name);
    at += e.name.size() + 1;
  }
  // Sorts positions instead of the entries, so each name offset stays paired with its chapter
  // number. Names "b", "a" have offsets 0 and 2; order becomes 1, 0, and the first entry written
  // points at offset 2.
  std::vector<size_t> order(n);
  std::iota(order.begin(), order.end(), size_t{0});
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return entries[a].name < entries[b].name; });
  for (size_t i = 0; i < n; ++i)
    PutEntry(out, kEntriesAt + kEntrySize * i, nameOffsets[order[i]], entries[order[i]].chapterNumber);
  return out;
}

// The checks run in order of dependence: each one makes the reads after it stay within the bytes.
// All reads go through bytes_, as the parameter has been moved from.
FavoritesFile::FavoritesFile(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {
  const size_t size = bytes_.size();
  const uint8_t* b = bytes_.data();
  // Covers the fixed reads below, up to the end of the list header at byte 165.
  if (size < kEntriesAt) Bad("it is " + std::to_string(size) + " bytes long, too short for a favorites list");
  if (GetBigEndian16(b + kRecordCountAt) != 4)
    Bad("it holds " + std::to_string(GetBigEndian16(b + kRecordCountAt)) + " records, not 4");
  uint32_t offsets[4];
  for (size_t i = 0; i < 4; ++i) offsets[i] = GetBigEndian32(b + kRecordListAt + 8 * i);
  if (offsets[0] != kDirectoryAt || offsets[1] != kListHeaderAt || offsets[2] != kEntriesAt)
    Bad("its records are not where a favorites list keeps them");
  // One byte longer than the field, so a name filling all 32 bytes still ends at a zero.
  char listName[33] = {};
  std::memcpy(listName, b + kDirectoryAt + 2, 32);
  if (GetBigEndian16(b + kDirectoryAt) != 1 || std::string_view(listName) != kFavoritesListNameBytes ||
      GetBigEndian16(b + kDirectoryAt + 34) != 1)
    Bad("its directory does not hold the one list \"My Favorites\"");
  const uint32_t n = GetBigEndian32(b + kListHeaderAt);
  if (GetBigEndian16(b + kListHeaderAt + 8) != 1 || GetBigEndian16(b + kListHeaderAt + 10) != 1 ||
      GetBigEndian16(b + kListHeaderAt + 12) != 0)
    Bad("its list header does not describe one entry record and one name record");
  // Computed in 64 bits, because 8 * n can pass 32 bits for a damaged count. Once this fits within
  // the size, the entry table does too.
  const uint64_t namesStart = kEntriesAt + uint64_t{kEntrySize} * n;
  if (offsets[3] != namesStart || namesStart > size)
    Bad("it lists " + std::to_string(n) + " entries, which do not fit in its " + std::to_string(size) + " bytes");
  namesStart_ = static_cast<size_t>(namesStart);

  // The n names, one after another from the start of record 3.
  std::set<size_t> starts;
  // Walks the names by their zero bytes and notes where each starts. The test at < size matters
  // when the previous name ended on the last byte of the file.
  size_t at = namesStart_;
  for (uint32_t i = 0; i < n; ++i) {
    const uint8_t* end = at < size ? static_cast<const uint8_t*>(std::memchr(b + at, 0, size - at)) : nullptr;
    if (end == nullptr) Bad("its names end before the last of its " + std::to_string(n) + " entries");
    starts.insert(at - namesStart_);
    at = static_cast<size_t>(end - b) + 1;
  }
  // Bytes after the nth name are not counted, so Added may overwrite them. The limit below also
  // keeps every name offset within 16 bits.
  namesUsed_ = at - namesStart_;
  if (namesUsed_ > kMaxFavoriteNameBytes) Bad("its names take more than 32767 bytes");

  entries_.reserve(n);
  // With n names and n entries, demanding a known start and no repeats pairs them one to one.
  std::set<size_t> taken;
  for (uint32_t i = 0; i < n; ++i) {
    const uint8_t* e = b + kEntriesAt + kEntrySize * i;
    Entry entry;
    entry.nameOffset = GetBigEndian16(e);
    entry.chapterNumber = GetBigEndian16(e + 4);
    if (!starts.count(entry.nameOffset)) Bad("entry " + std::to_string(i) + " does not point at a name");
    if (!taken.insert(entry.nameOffset).second)
      Bad("entry " + std::to_string(i) + " points at the name of another entry");
    // Reads up to the zero byte, which the walk above has found for every offset in starts.
    entry.name = reinterpret_cast<const char*>(b + namesStart_ + entry.nameOffset);
    entries_.push_back(std::move(entry));
  }
}

bool FavoritesFile::Contains(std::string_view name) const {
  return std::any_of(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.name == name; });
}

bool FavoritesFile::Full(size_t nameLength) const {
  // The extra 1 is the name's zero byte: with 32760 bytes used, a name of 6 still fits and one of
  // 7 does not. The count test uses >= because the constructor accepts lists of more than 1450
  // entries.
  return entries_.size() >= kMaxFavoriteEntries || namesUsed_ + nameLength + 1 > kMaxFavoriteNameBytes;
}

std::vector<uint8_t> FavoritesFile::Added(std::string_view name, uint16_t chapterNumber) const {
  std::vector<Entry> entries = entries_;
  // The new name goes right after the last used byte, so its offset is namesUsed_ and the other
  // offsets stay valid.
  entries.push_back({static_cast<uint16_t>(namesUsed_), chapterNumber, std::string(name)});
  // Byte-wise, letter case significant (std::string compares bytes unsigned).
  std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.name < b.name; });

  const size_t namesAt = namesStart_ + kEntrySize;
  std::vector<uint8_t> out = bytes_;
  // Grows only when needed, since bytes left over after the last name can take up the new entry
  // and name. Adding "Bee" to a list of just "Ant" needs 182 + 4 + 3 + 1 = 190 bytes.
  out.resize(std::max(out.size(), namesAt + namesUsed_ + name.size() + 1));
  PutListHeader(out, static_cast<uint32_t>(entries.size()));
  // The added entry lands on the first 8 bytes of the old names in out, which is why the names are
  // copied from bytes_ afterwards.
  for (size_t i = 0; i < entries.size(); ++i)
    PutEntry(out, kEntriesAt + kEntrySize * i, entries[i].nameOffset, entries[i].chapterNumber);
  // The names move 8 bytes on, taken from the file as it was.
  std::copy_n(bytes_.begin() + static_cast<std::ptrdiff_t>(namesStart_), namesUsed_,
              out.begin() + static_cast<std::ptrdiff_t>(namesAt));
  PutBytes(out, namesAt + namesUsed_, name);
  // Written explicitly, as this place may hold a leftover byte of the old file.
  out[namesAt + namesUsed_ + name.size()] = 0;
  // The constructor refuses a file whose record 3 does not start right behind the entries.
  Put32(out, kRecordListAt + 8 * 3, static_cast<uint32_t>(namesAt));
  return out;
}

std::vector<uint8_t> FavoritesFile::Removed(size_t index) const {
  // Throws std::out_of_range for a bad index. The reference stays valid because only copies are
  // edited below.
  const Entry& removed = entries_.at(index);
  const size_t o = removed.nameOffset;
  const size_t length = removed.name.size() + 1;

  std::vector<uint8_t> names(bytes_.begin() + static_cast<std::ptrdiff_t>(namesStart_), bytes_.end());
  names.erase(names.begin() + static_cast<std::ptrdiff_t>(o), names.begin() + static_cast<std::ptrdiff_t>(o + length));
  std::vector<Entry> entries = entries_;
  entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(index));
  // Only names stored behind the removed one move. With "Ant", "Bee", "Cat" at 0, 4, 8, removing
  // "Bee" turns 8 into 4 and leaves 0 alone.
  for (Entry& e : entries)
    if (e.nameOffset > o) e.nameOffset = static_cast<uint16_t>(e.nameOffset - length);

  const size_t namesAt = namesStart_ - kEntrySize;
  std::vector<uint8_t> out = bytes_;
  PutListHeader(out, static_cast<uint32_t>(entries.size()));
  for (size_t i = 0; i < entries.size(); ++i)
    PutEntry(out, kEntriesAt + kEntrySize * i, entries[i].nameOffset, entries[i].chapterNumber);
  // The names end 8 + length bytes earlier than before; the old bytes there stay, past the last
  // name, where the constructor does not look.
  std::copy(names.begin(), names.end(), out.begin() + static_cast<std::ptrdiff_t>(namesAt));
  Put32(out, kRecordListAt + 8 * 3, static_cast<uint32_t>(namesAt));
  return out;
}

std::optional<FavoritesFile> ReadFavoritesFile(platform::IFileSystem& fs, const std::string& path) {
  // A missing file is a normal state and gives nullopt; one that exists but does not parse throws.
  if (!fs.Exists(path)) return std::nullopt;
  std::unique_ptr<platform::IFile> file = fs.OpenRead(path);
  const uint64_t length = file->GetLength();
  if (length > kMaxFavoritesFileSize)
    Bad("it is " + std::to_string(length) + " bytes long, far more than a favorites list");
  std::vector<uint8_t> bytes(static_cast<size_t>(length));
  // Keeps only the bytes Read delivered, so the constructor judges the real size. An empty file
  // skips the read and is refused there as too short.
  bytes.resize(bytes.empty() ? 0 : file->Read(bytes.data(), bytes.size()));
  file->Close();
  return FavoritesFile(std::move(bytes));
}

}  // namespace quorvel
