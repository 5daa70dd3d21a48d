// The object store: the handheld's record databases.
//
// A store holds databases; a database holds records; a record holds typed
// properties. Databases and records are objects with a nonzero 32-bit
// identifier, unique in the store and never handed out twice. A property
// identifier carries the property number in its high 16 bits and the value
// type in its low 16 bits, so the same number with another type is another
// property.
//
// A database may have one sort order on one property. A handle opened on
// that property visits the records in ascending order of its value (strings
// compared as 16-bit code units, case-folded when the order says so; ties
// in the order the records were created); a handle opened with property 0
// visits them in the order they were created.
//
// The calls follow the platform's: they never throw for a store failure but
// return 0 (or kInvalidHandle, or false) and set the error that
// GetLastError() then gives. Each write is atomic: it is stored whole or
// not at all; a transaction makes many calls one such write. An
// IObjectStore object is used from one thread; handles
// belong to the store object that opened them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/device_error.h"

namespace quorvel::platform {

using CEOID = uint32_t;
using CEPROPID = uint32_t;
using CeHandle = uint32_t;

inline constexpr CeHandle kInvalidHandle = 0xFFFFFFFF;

// Value types: the low word of a property identifier.
inline constexpr uint16_t kCevtI2 = 2;        // signed 16-bit
inline constexpr uint16_t kCevtI4 = 3;        // signed 32-bit
inline constexpr uint16_t kCevtUi2 = 18;      // unsigned 16-bit
inline constexpr uint16_t kCevtUi4 = 19;      // unsigned 32-bit
inline constexpr uint16_t kCevtLpwstr = 31;   // UTF-16 string
inline constexpr uint16_t kCevtBlob = 65;     // bytes

constexpr CEPROPID MakePropId(uint16_t number, uint16_t type) {
  return (static_cast<CEPROPID>(number) << 16) | type;
}
constexpr uint16_t PropType(CEPROPID id) { return static_cast<uint16_t>(id & 0xFFFF); }

// Sort order flags.
inline constexpr uint32_t kCedbSortUnknownFirst = 0x2;     // records lacking the property sort first
inline constexpr uint32_t kCedbSortCaseInsensitive = 0x4;  // strings compared case-folded

// Seek kinds.
inline constexpr uint32_t kCedbSeekCeoid = 0x1;                 // value: a record identifier
inline constexpr uint32_t kCedbSeekBeginning = 0x2;             // value: records to skip from the first
inline constexpr uint32_t kCedbSeekCurrent = 0x8;               // value: signed step from the current record
inline constexpr uint32_t kCedbSeekValueGreaterOrEqual = 0x40;  // value: a property value of the sort property

// CeReadRecordProps flag: the store may grow the caller's buffer.
inline constexpr uint32_t kCedbAllowRealloc = 0x1;

// Property flag set by CeReadRecordProps for a requested property the
// record lacks.
inline constexpr uint16_t kCedbPropNotFound = 0x0100;

// Errors are the device's error numbers (platform/device_error.h), set as
// the last error.

// A short English description of an error code, for messages.
const char* ObjectStoreErrorText(uint32_t code);

// The longest database name, in characters.
inline constexpr size_t kCedbMaxDatabaseNameLength = 31;

// One property value. The field matching the identifier's type holds the
// value; strings and blobs are views (written: the caller's data; read:
// the PropBuffer's). A string ends at its first zero character, if any.
struct CePropVal {
  CEPROPID propid = 0;
  uint16_t flags = 0;
  int16_t iVal = 0;
  uint16_t uiVal = 0;
  int32_t lVal = 0;
  uint32_t ulVal = 0;
  std::u16string_view lpwstr;
  std::span<const uint8_t> blob;

  // A value of that identifier, all fields zero.
  static CePropVal Of(CEPROPID id) { CePropVal p; p.propid = id; return p; }
  static CePropVal I2(CEPROPID id, int16_t v) { CePropVal p = Of(id); p.iVal = v; return p; }
  static CePropVal Ui2(CEPROPID id, uint16_t v) { CePropVal p = Of(id); p.uiVal = v; return p; }
  static CePropVal I4(CEPROPID id, int32_t v) { CePropVal p = Of(id); p.lVal = v; return p; }
  static CePropVal Ui4(CEPROPID id, uint32_t v) { CePropVal p = Of(id); p.ulVal = v; return p; }
  static CePropVal String(CEPROPID id, std::u16string_view v) { CePropVal p = Of(id); p.lpwstr = v; return p; }
  static CePropVal Blob(CEPROPID id, std::span<const uint8_t> v) { CePropVal p = Of(id); p.blob = v; return p; }
};

// The sort order of a database.
struct SortOrderSpec {
  CEPROPID propid = 0;  // string or integer type
  uint32_t flags = 0;   // kCedbSort* flags
};

// Receives the properties of one record from CeReadRecordProps. It has a
// size in bytes, given by its owner (16 bytes per property plus each
// string's characters with a terminator, 2 bytes each, plus each blob's
// bytes); the store grows it when the caller allows, otherwise a read that
// does not fit fails. The values stay valid until the next read into it.
class PropBuffer {
 public:
  explicit PropBuffer(size_t sizeBytes = 1024) : size_(sizeBytes) {}
  PropBuffer(const PropBuffer&) = delete;
  PropBuffer& operator=(const PropBuffer&) = delete;

  size_t size() const { return size_; }
  std::span<const CePropVal> Props() const { return props_; }

  // Store side: replaces the content with the given values (copying
  // their strings and blobs). Fails, changing nothing, when they need more
  // than size() bytes and growing is not allowed.
  bool Assign(std::span<const CePropVal> values, bool allowGrow);

  static size_t BytesNeeded(std::span<const CePropVal> values);

 private:
  size_t size_;
  std::vector<CePropVal> props_;
  std::vector<char16_t> text_;
  std::vector<uint8_t> bytes_;
};

enum class CeObjectType { kDatabase, kRecord };

// What CeOidGetInfo tells about an object.
struct CeOidInfo {
  CeObjectType type = CeObjectType::kRecord;
  // For a database:
  std::u16string name;
  uint32_t dbType = 0;
  uint32_t numRecords = 0;
  std::vector<SortOrderSpec> sortOrders;
  // For a record: the database that holds it.
  CEOID parent = 0;
};

class IObjectStore {
 public:
  virtual ~IObjectStore() = default;

  // Opens a database: by name when *oid is 0 (names compared without
  // regard to case; *oid then receives the identifier), else by
  // identifier. sortProperty is the property of one of the database's sort
  // orders, or 0 for creation order. flags must be 0. The handle has no
  // current record until a seek reaches one. kInvalidHandle on failure;
  // kErrorFileNotFound when no such database exists.
  virtual CeHandle CeOpenDatabase(CEOID* oid, std::u16string_view name, CEPROPID sortProperty,
                                  uint32_t flags = 0) = 0;

  // Creates an empty database with at most one sort order (case-folded
  // and unknown-first are the flags it knows). The new identifier, or 0
  // (kErrorAlreadyExists for a name in use, kErrorInvalidParameter for an
  // empty or too long name or a sort order it cannot keep).
  virtual CEOID CeCreateDatabase(std::u16string_view name, uint32_t dbType,
                                 std::span<const SortOrderSpec> sortOrders) = 0;

  // Moves the handle's current record: kCedbSeekCeoid (to the record with
  // that identifier, which must be in this database), kCedbSeekBeginning
  // (value records after the first), kCedbSeekCurrent (value records
  // forward, or back when negative, from the current one). Returns the
  // identifier of the record reached, or 0 with the current record
  // unchanged. When index is given it receives the record's 0-based place
  // in the handle's order (this costs a count).
  virtual CEOID CeSeekDatabase(CeHandle h, uint32_t kind, uint32_t value, uint32_t* index = nullptr) = 0;
  // kCedbSeekValueGreaterOrEqual: the first record whose sort property is
  // greater than or equal to value (value.propid must be the handle's sort
  // property); records lacking the property are never reached this way.
  virtual CEOID CeSeekDatabase(CeHandle h, uint32_t kind, const CePropVal& value,
                               uint32_t* index = nullptr) = 0;

  // Reads the current record: every property in the record's order when
  // propIds is empty, else the listed ones in that order (a missing one
  // comes back with kCedbPropNotFound). *count receives the number of
  // values. Returns the record's identifier, or 0 (the buffer unchanged).
  virtual CEOID CeReadRecordProps(CeHandle h, uint32_t flags, uint16_t* count,
                                  std::span<const CEPROPID> propIds, PropBuffer& buffer) = 0;

  // oid 0 creates a record holding the values; otherwise the record with
  // that identifier in this database gets the values (replacing properties
  // of the same identifier, adding the others). Values must have distinct
  // identifiers of a known type and no flags. The record's identifier, or 0.
  // Does not move the current record.
  virtual CEOID CeWriteRecordProps(CeHandle h, CEOID oid, std::span<const CePropVal> values) = 0;

  // Deletes the record with that identifier from the handle's database.
  virtual bool CeDeleteRecord(CeHandle h, CEOID oid) = 0;

  // Deletes a database and all its records. Handles still open on it fail
  // from then on.
  virtual bool CeDeleteDatabase(CEOID oid) = 0;

  // Describes a database or a record.
  virtual bool CeOidGetInfo(CEOID oid, CeOidInfo& info) = 0;

  virtual bool CeCloseHandle(CeHandle h) = 0;

  // A transaction: the writes between BeginTransaction and
  // CommitTransaction are stored together or not at all (a program killed
  // halfway, a failed commit or RollbackTransaction leaves the store as it
  // was at BeginTransaction). Reads inside it see its writes. Not nested:
  // Begin while one is open fails with kErrorInvalidParameter. A failed
  // call inside a transaction leaves the transaction open; the caller
  // decides to roll back. After a rollback the identifiers handed out
  // inside it may be handed out again; handles stay open and read afresh (a
  // handle on a database the transaction created fails from then on).
  virtual bool BeginTransaction() = 0;
  virtual bool CommitTransaction() = 0;
  // Never fails; without an open transaction it does nothing.
  virtual void RollbackTransaction() = 0;

  // The error of the last call that failed.
  virtual uint32_t GetLastError() const = 0;
};

}  // namespace quorvel::platform
