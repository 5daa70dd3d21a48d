/*
 * Turns lists of annotation or bookmark records into the bytes of a backup file and back. The
 * encoders check the record count, write it, then append each record's fields in a fixed order,
 * and the parsers hand ParseRecords a lambda that reads the same fields in the same order through
 * a Reader. Reader holds the position in the file and the text of the failure, and its calls
 * return false on bad input so that a chain of && stops at the first fault. A change to the field
 * order on one side must be made on the other too.
 */
#include "desktop/backup_format.h"

#include <stdexcept>

#include "platform/code_page.h"

namespace quorvel {

namespace {

constexpr uint16_t kWideMarker = 0xFFFE;
constexpr uint16_t kLongLength = 0xFFFF;

void PutU16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}

void PutU32(std::vector<uint8_t>& out, uint32_t v) {
  PutU16(out, static_cast<uint16_t>(v));
  PutU16(out, static_cast<uint16_t>(v >> 16));
}

// Lengths 65,534 and 65,535 take the 32-bit form because their 16-bit values would read back as
// kWideMarker and kLongLength. So 254 is the single byte FE, 255 is FF FF 00, and 65,534 is FF FF
// FF FE FF 00 00.
void PutLength(std::vector<uint8_t>& out, size_t length) {
  if (length < 0xFF) {
    out.push_back(static_cast<uint8_t>(length));
  } else if (length < kWideMarker) {
    out.push_back(0xFF);
    PutU16(out, static_cast<uint16_t>(length));
  } else {
    if (length > UINT32_MAX) throw std::length_error("a string too long for a backup file");
    out.push_back(0xFF);
    PutU16(out, kLongLength);
    PutU32(out, static_cast<uint32_t>(length));
  }
}

// Reads a file from the front, failing with the place of the first fault.
class Reader {
 public:
  // Keeps a view and not a copy, so the bytes must outlive the Reader.
  explicit Reader(std::span<const uint8_t> bytes) : bytes_(bytes) {}

  size_t offset() const { return at_; }
  bool AtEnd() const { return at_ == bytes_.size(); }
  const std::string& why() const { return why_; }

  bool U16(uint16_t& v, const char* what) {
    if (!Have(2, what)) return false;
    v = static_cast<uint16_t>(bytes_[at_] | bytes_[at_ + 1] << 8);
    at_ += 2;
    return true;
  }
  bool U32(uint32_t& v, const char* what) {
    uint16_t lo = 0, hi = 0;
    // Asking for all four bytes first means the two U16 calls cannot fail, and a short file is
    // reported at the start of the value with nothing consumed.
    if (!Have(4, what)) return false;
    U16(lo, what);
    U16(hi, what);
    v = static_cast<uint32_t>(lo) | static_cast<uint32_t>(hi) << 16;
    return true;
  }
  bool I32(int32_t& v, const char* what) {
    uint32_t u = 0;
    if (!U32(u, what)) return false;
    v = static_cast<int32_t>(u);
    return true;
  }

  bool String(std::u16string& out) {
    // Kept from before the prefix, so that every message names the byte where the string begins,
    // however far reading got.
    const size_t start = at_;
    bool wide = false;
    uint32_t length = 0;
    if (!Length(length, &wide, start)) return false;
    if (wide) {
      bool again = false;
      if (!Length(length, &again, start)) return false;
      if (again) return Fail(start, "has a wide marker inside its wide length");
      // Dividing the bytes left, instead of doubling length, cannot overflow, and checking before
      // resize keeps a false length from causing a huge allocation.
      if (length > (bytes_.size() - at_) / 2) return Fail(start, "runs past the end of the file");
      out.resize(length);
      for (uint32_t i = 0; i < length; ++i) {
        out[i] = static_cast<char16_t>(bytes_[at_] | bytes_[at_ + 1] << 8);
        at_ += 2;
      }
      return true;
    }
    if (length > bytes_.size() - at_) return Fail(start, "runs past the end of the file");
    out = platform::AnsiToWide(bytes_.data() + at_, length);
    at_ += length;
    return true;
  }

  bool Fail(size_t where, const std::string& what) {
    why_ = "the string at byte " + std::to_string(where) + " " + what;
    return false;
  }

 private:
  // The subtraction cannot wrap, since at_ moves only over bytes already checked to be there.
  bool Have(size_t n, const char* what) {
    if (bytes_.size() - at_ >= n) return true;
    why_ = std::string("the file ends inside ") + what + " at byte " + std::to_string(at_);
    return false;
  }

  // Reads one length prefix. When it finds the wide marker it sets wide and leaves length as it
  // was; the caller must call again for the real length.
  bool Length(uint32_t& length, bool* wide, size_t start) {
    *wide = false;
    if (at_ >= bytes_.size()) return Fail(start, "runs past the end of the file");
    const uint8_t first = bytes_[at_++];
    if (first < 0xFF) {
      length = first;
      return true;
    }
    uint16_t word = 0;
    // Checked here and not left to U16, so that the message is the string's, with its start, and
    // not the one from Have.
    if (bytes_.size() - at_ < 2) return Fail(start, "runs past the end of the file");
    U16(word, "a string");
    if (word == kWideMarker) {
      *wide = true;
      return true;
    }
    if (word != kLongLength) {
      length = word;
      return true;
    }
    if (bytes_.size() - at_ < 4) return Fail(start, "runs past the end of the file");
    return U32(length, "a string");
  }

  std::span<const uint8_t> bytes_;
  size_t at_ = 0;
  std::string why_;
};

// Reads into a local vector and hands it over only once every record has parsed, so a failure
// leaves records empty and unreadBytes untouched. An empty file fails at the count, while a count
// of 0 succeeds with no records.
template <typename Record, typename ReadOne>
bool ParseRecords(std::span<const uint8_t> file, std::vector<Record>& records, std::string& why,
                  size_t* unreadBytes, ReadOne readOne) {
  records.clear();
  Reader in(file);
  uint16_t count = 0;
  if (!in.U16(count, "the record count")) {
    why = in.why();
    return false;
  }
  std::vector<Record> read;
  read.reserve(count);
  for (uint32_t i = 0; i < count; ++i) {
    Record r;
    if (!readOne(in, r)) {
      why = "record " + std::to_string(i + 1) + " of " + std::to_string(count) + ": " + in.why();
      return false;
    }
    read.push_back(std::move(r));
  }
  if (unreadBytes != nullptr) *unreadBytes = file.size() - in.offset();
  records = std::move(read);
  return true;
}

// Must run before the count is cast to 16 bits: 65,536 records would otherwise be announced as 0.
void CheckCount(size_t n) {
  if (n > kMaxBackupRecords) throw std::length_error("more records than a backup file can count");
}

}  // namespace

// The one-byte form is used only if converting to the code page and back gives the same text,
// which rules out characters replaced by a lookalike or a question mark. Text holding a NUL goes
// wide as well. A lone U+4E2D becomes FF FE FF 01 2D 4E: escape, marker, length 1, unit.
void AppendBackupString(std::vector<uint8_t>& out, std::u16string_view text) {
  const std::string narrow = platform::WideToAnsi(text);
  if (narrow.size() == text.size() && platform::AnsiToWide(narrow) == text &&
      narrow.find('\0') == std::string::npos) {
    PutLength(out, narrow.size());
    out.insert(out.end(), narrow.begin(), narrow.end());
    return;
  }
  out.push_back(0xFF);
  PutU16(out, kWideMarker);
  PutLength(out, text.size());
  for (char16_t c : text) PutU16(out, c);
}

std::vector<uint8_t> EncodeAnnotationBackup(const std::vector<AnnotationBackupRecord>& records) {
  CheckCount(records.size());
  std::vector<uint8_t> out;
  PutU16(out, static_cast<uint16_t>(records.size()));
  for (const AnnotationBackupRecord& r : records) {
    // The cast keeps the bit pattern, so a negative position comes back unchanged through I32.
    PutU32(out, static_cast<uint32_t>(r.position));
    PutU16(out, r.chapter);
    AppendBackupString(out, r.titleName);
    AppendBackupString(out, r.text);
  }
  return out;
}

std::vector<uint8_t> EncodeBookmarkBackup(const std::vector<Bookmark>& records) {
  CheckCount(records.size());
  std::vector<uint8_t> out;
  PutU16(out, static_cast<uint16_t>(records.size()));
  for (const Bookmark& r : records) {
    AppendBackupString(out, r.titleName);
    AppendBackupString(out, r.chapterName);
    AppendBackupString(out, r.description);
    AppendBackupString(out, r.note);
    PutU32(out, static_cast<uint32_t>(r.category));
    PutU16(out, r.chapter);
    PutU32(out, static_cast<uint32_t>(r.position));
  }
  return out;
}

bool ParseAnnotationBackup(std::span<const uint8_t> file, std::vector<AnnotationBackupRecord>& records,
                           std::string& why, size_t* unreadBytes) {
  return ParseRecords(file, records, why, unreadBytes, [](Reader& in, AnnotationBackupRecord& r) {
    // && evaluates left to right, so this order is the file's layout, not just a list of checks.
    return in.I32(r.position, "a position") && in.U16(r.chapter, "a chapter number") &&
           in.String(r.titleName) && in.String(r.text);
  });
}

bool ParseBookmarkBackup(std::span<const uint8_t> file, std::vector<Bookmark>& records, std::string& why,
                         size_t* unreadBytes) {
  return ParseRecords(file, records, why, unreadBytes, [](Reader& in, Bookmark& r) {
    return in.String(r.titleName) && in.String(r.chapterName) && in.String(r.description) &&
           in.String(r.note) && in.I32(r.category, "a category") && in.U16(r.chapter, "a chapter number") &&
           in.I32(r.position, "a position");
  });
}

}  // namespace quorvel
