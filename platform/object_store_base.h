// The part of an object store that both stores share: handles, seeks,
// reading into a PropBuffer, checking arguments and turning failures into
// GetLastError codes. A store supplies the storage below it by implementing
// the protected primitives, which throw StoreError on failure.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "platform/object_store.h"
#include "platform/object_store_codec.h"

namespace quorvel::platform {

class ObjectStoreBase : public IObjectStore {
 public:
  CeHandle CeOpenDatabase(CEOID* oid, std::u16string_view name, CEPROPID sortProperty,
                          uint32_t flags = 0) override;
  CEOID CeCreateDatabase(std::u16string_view name, uint32_t dbType,
                         std::span<const SortOrderSpec> sortOrders) override;
  CEOID CeSeekDatabase(CeHandle h, uint32_t kind, uint32_t value, uint32_t* index = nullptr) override;
  CEOID CeSeekDatabase(CeHandle h, uint32_t kind, const CePropVal& value, uint32_t* index = nullptr) override;
  CEOID CeReadRecordProps(CeHandle h, uint32_t flags, uint16_t* count, std::span<const CEPROPID> propIds,
                          PropBuffer& buffer) override;
  CEOID CeWriteRecordProps(CeHandle h, CEOID oid, std::span<const CePropVal> values) override;
  bool CeDeleteRecord(CeHandle h, CEOID oid) override;
  bool CeDeleteDatabase(CEOID oid) override;
  bool CeOidGetInfo(CEOID oid, CeOidInfo& info) override;
  bool CeCloseHandle(CeHandle h) override;
  bool BeginTransaction() override;
  bool CommitTransaction() override;
  void RollbackTransaction() override;
  uint32_t GetLastError() const override { return lastError_; }

 public:
  // The stored forms the storage primitives deal in.
  struct DatabaseRow {
    CEOID oid = 0;
    std::u16string name;
    uint32_t type = 0;
    bool sorted = false;
    SortOrderSpec sort;
  };

  struct RecordRow {
    CEOID oid = 0;
    CEOID db = 0;
    std::string key;    // empty in a database without a sort order
    std::string props;  // encoded properties (object_store_codec.h)
  };

  // The order a handle walks: by key, or by identifier (creation order).
  struct Walk {
    CEOID db = 0;
    bool byKey = false;
    bool dbSorted = false;  // the database has a sort order (records have keys)
  };

 protected:
  // Storage primitives. Each is atomic; each throws StoreError.
  virtual bool FindDatabase(CEOID oid, DatabaseRow& out) = 0;
  virtual bool FindDatabaseByName(const std::u16string& nameKey, DatabaseRow& out) = 0;
  // Adds a database; StoreError(kErrorAlreadyExists) when the name is taken.
  virtual CEOID InsertDatabase(const DatabaseRow& row, const std::u16string& nameKey) = 0;
  // Removes a database and its records; false when there is none.
  virtual bool RemoveDatabase(CEOID oid) = 0;
  virtual uint32_t CountRecords(CEOID db) = 0;
  // A record by identifier, in any database.
  virtual bool FindRecord(CEOID oid, RecordRow& out) = 0;
  // The record skip records beyond `from` (a record's key and identifier;
  // null: before the first) in the walk's order, forward or backward.
  virtual bool StepRecord(const Walk& walk, const RecordRow* from, bool forward, uint32_t skip,
                          RecordRow& out) = 0;
  // The first record by key with low <= key < high.
  virtual bool FirstRecordInRange(CEOID db, const std::string& low, std::string_view high, RecordRow& out) = 0;
  // The number of records before `at` in the walk's order.
  virtual uint32_t RankOf(const Walk& walk, const RecordRow& at) = 0;
  // Creates (oid 0) or updates a record of db with the values merged in
  // (MergeProps, key by SortKeyOf). StoreError(kErrorInvalidHandle) when
  // the database is gone, kErrorNoData when the record is not in it.
  virtual CEOID PutRecord(CEOID db, CEOID oid, std::span<const CePropVal> values) = 0;
  // Deletes a record of db; false when it is not there.
  virtual bool RemoveRecord(CEOID db, CEOID oid) = 0;
  // The transaction (IObjectStore::BeginTransaction): the primitives
  // between Start and Finish are kept together; Undo puts the storage back
  // as it was at Start. Start and Finish throw StoreError (Finish then has
  // undone everything); Undo never fails.
  virtual void StartTransaction() = 0;
  virtual void FinishTransaction() = 0;
  virtual void UndoTransaction() noexcept = 0;

 private:
  struct HandleState {
    Walk walk;
    SortOrderSpec sort;
    bool hasCurrent = false;
    RecordRow current;    // props as read when the seek reached it
    uint64_t version = 0; // writes_ when current was fetched
  };

  HandleState* Find(CeHandle h);
  // A seek's end: the record becomes the current one, or (not found)
  // kErrorNoMoreItems and 0.
  CEOID Reached(HandleState& st, bool found, RecordRow&& row, uint32_t* index);
  void Fail(uint32_t code) { lastError_ = code; }

  std::map<CeHandle, HandleState> handles_;
  CeHandle nextHandle_ = 1;
  uint64_t writes_ = 0;  // writes through this store, to know when a fetched record may be stale
  bool inTransaction_ = false;
  uint32_t lastError_ = 0;
};

}  // namespace quorvel::platform
