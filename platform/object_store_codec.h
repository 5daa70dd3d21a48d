// How the object stores keep a record: its properties as one byte string
// and its sort key as another. Shared by MemoryObjectStore and
// SqliteObjectStore so both behave alike; not for other users.
//
// Properties: one entry after another, each the property identifier (32-bit),
// the value's length in bytes (32-bit), both little-endian, then the value:
// 16-bit and 32-bit numbers little-endian, strings as UTF-16LE code units
// without a terminator, blobs as they are.
//
// Sort key (databases with a sort order): one byte 0x01 followed by the
// value of the sort property (strings as big-endian code units, case-folded
// when the order says so; numbers big-endian, signed ones with the sign bit
// flipped), so that keys compare as byte strings in the order's order. A
// record lacking the property has the key 0x00 when the order puts such
// records first, else 0x02.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/object_store.h"

namespace quorvel::platform {

// A failure inside a store, carrying the GetLastError code; what() is the
// code's text (ObjectStoreErrorText). Caught inside the stores, which set
// the code as the last error.
class StoreError : public std::runtime_error {
 public:
  explicit StoreError(uint32_t code) : std::runtime_error(ObjectStoreErrorText(code)), code_(code) {}
  uint32_t code() const { return code_; }

 private:
  uint32_t code_;
};

// Largest encoded record a store writes or reads; bigger stored ones count
// as damage.
inline constexpr size_t kMaxRecordBytes = 1 << 20;

// Properties decoded from a stored record. String values point into text,
// blob values into the encoded bytes, which must outlive this.
struct DecodedProps {
  std::vector<CePropVal> values;
  std::u16string text;
};

// Whether a type is one the stores keep.
bool IsKnownPropType(uint16_t type);

// Decodes stored properties. Entries of an unknown type, of a length that
// does not fit their type, or repeating an earlier identifier are skipped;
// decoding stops at an entry that runs past the end.
void DecodeProps(std::string_view encoded, DecodedProps& out);

// Checks values for a write: known types, no flags, distinct identifiers.
// Throws StoreError(kErrorInvalidParameter).
void CheckWriteValues(std::span<const CePropVal> values);

// The encoding of old (already stored, may be empty) with values applied:
// same identifiers replaced in place, new ones appended. Strings end at a
// zero character. Throws StoreError when the result is too large.
std::string MergeProps(std::string_view old, std::span<const CePropVal> values);

// The sort key of a record's encoded properties under a sort order.
std::string SortKeyOf(const SortOrderSpec& order, std::string_view encodedProps);

// The key a value seek starts at, and the key below which it stays.
std::string SeekKeyOf(const SortOrderSpec& order, const CePropVal& value);
inline constexpr std::string_view kSeekKeyLimit = "\x02";

// Whether a sort order can be kept: a string or number property and no
// flags but case-insensitive and unknown-first.
bool IsValidSortOrder(const SortOrderSpec& order);

// A database name as compared: case-folded.
std::u16string DatabaseNameKey(std::u16string_view name);

}  // namespace quorvel::platform
