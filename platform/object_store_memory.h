// An object store held in memory: the fake for tests, with the same
// behaviour as SqliteObjectStore. Nothing survives the object.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "platform/object_store_base.h"
#include "platform/object_store_order.h"

namespace quorvel::platform {

class MemoryObjectStore : public ObjectStoreBase {
 public:
  MemoryObjectStore() = default;

  // The next identifier the store hands out, for testing what happens when
  // identifiers run out (the store then fails with kErrorDiskFull).
  void SetNextObjectId(uint64_t next) { nextOid_ = next; }

 protected:
  bool FindDatabase(CEOID oid, DatabaseRow& out) override;
  bool FindDatabaseByName(const std::u16string& nameKey, DatabaseRow& out) override;
  CEOID InsertDatabase(const DatabaseRow& row, const std::u16string& nameKey) override;
  bool RemoveDatabase(CEOID oid) override;
  uint32_t CountRecords(CEOID db) override;
  bool FindRecord(CEOID oid, RecordRow& out) override;
  bool StepRecord(const Walk& walk, const RecordRow* from, bool forward, uint32_t skip, RecordRow& out) override;
  bool FirstRecordInRange(CEOID db, const std::string& low, std::string_view high, RecordRow& out) override;
  uint32_t RankOf(const Walk& walk, const RecordRow& at) override;
  CEOID PutRecord(CEOID db, CEOID oid, std::span<const CePropVal> values) override;
  bool RemoveRecord(CEOID db, CEOID oid) override;
  void StartTransaction() override;
  void FinishTransaction() override;
  void UndoTransaction() noexcept override;

 private:
  struct Database {
    DatabaseRow row;
    std::u16string nameKey;
    RecordOrder byKey;  // sorted databases
    RecordOrder byOid;  // empty keys: creation order
  };

  CEOID NewObjectId();

  // Everything the store holds: a transaction keeps a copy to go back to.
  struct Content {
    std::map<CEOID, Database> databases;
    std::map<CEOID, RecordRow> records;
    uint64_t nextOid = 1;
  };

  std::map<CEOID, Database> databases_;
  std::map<CEOID, RecordRow> records_;
  uint64_t nextOid_ = 1;
  std::unique_ptr<Content> before_;  // the content at the open transaction's start
};

}  // namespace quorvel::platform
