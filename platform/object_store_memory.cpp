/*
 * Keeps databases and records in two maps keyed by identifier, and with each database the orders
 * its records are walked in. A step or range search finds an entry in a RecordOrder, whose
 * identifier then fetches the row from records_. So a write must change the orders and records_
 * together, or the lookups with at() would throw. Databases and records draw their identifiers
 * from one counter. A transaction is a full copy of the content, dropped on finish and moved back
 * on undo.
 */
#include "platform/object_store_memory.h"

#include <new>
#include <utility>

namespace quorvel::platform {

CEOID MemoryObjectStore::NewObjectId() {
  // The counter is wider than CEOID so that running out shows: after 0xFFFFFFFF it stands at
  // 0x100000000 and later calls throw, instead of wrapping to 0, which PutRecord takes to mean a
  // new record.
  if (nextOid_ == 0 || nextOid_ > 0xFFFFFFFFu) throw StoreError(kErrorDiskFull);
  return static_cast<CEOID>(nextOid_++);
}

bool MemoryObjectStore::FindDatabase(CEOID oid, DatabaseRow& out) {
  auto it = databases_.find(oid);
  if (it == databases_.end()) return false;
  out = it->second.row;
  return true;
}

bool MemoryObjectStore::FindDatabaseByName(const std::u16string& nameKey, DatabaseRow& out) {
  for (const auto& [oid, db] : databases_) {
    if (db.nameKey == nameKey) {
      out = db.row;
      return true;
    }
  }
  return false;
}

CEOID MemoryObjectStore::InsertDatabase(const DatabaseRow& row, const std::u16string& nameKey) {
  DatabaseRow existing;
  // Checked before NewObjectId, so a taken name uses up no identifier.
  if (FindDatabaseByName(nameKey, existing)) throw StoreError(kErrorAlreadyExists);
  Database db;
  db.row = row;
  db.row.oid = NewObjectId();
  db.nameKey = nameKey;
  const CEOID oid = db.row.oid;
  databases_.emplace(oid, std::move(db));
  return oid;
}

bool MemoryObjectStore::RemoveDatabase(CEOID oid) {
  auto it = databases_.find(oid);
  if (it == databases_.end()) return false;
  // The loop changes records_ only, so the entry e stays valid for the next step.
  for (const RecordOrder::Entry* e = it->second.byOid.Step(nullptr, true, 0); e != nullptr;
       e = it->second.byOid.Step(e, true, 0))
    records_.erase(e->second);
  databases_.erase(it);
  return true;
}

uint32_t MemoryObjectStore::CountRecords(CEOID db) {
  auto it = databases_.find(db);
  return it == databases_.end() ? 0 : static_cast<uint32_t>(it->second.byOid.size());
}

bool MemoryObjectStore::FindRecord(CEOID oid, RecordRow& out) {
  auto it = records_.find(oid);
  if (it == records_.end()) return false;
  out = it->second;
  return true;
}

bool MemoryObjectStore::StepRecord(const Walk& walk, const RecordRow* from, bool forward, uint32_t skip,
                                   RecordRow& out) {
  auto dbIt = databases_.find(walk.db);
  if (dbIt == databases_.end()) return false;
  const Database& db = dbIt->second;
  const RecordOrder& order = walk.byKey ? db.byKey : db.byOid;
  RecordOrder::Entry at;
  // byOid holds empty keys, so the start must have one too. The record itself may be gone: with 3
  // and 8 left, a forward step from 5 finds 8 and a backward one finds 3.
  if (from) at = {walk.byKey ? from->key : std::string(), from->oid};
  const RecordOrder::Entry* found = order.Step(from ? &at : nullptr, forward, skip);
  if (found == nullptr) return false;
  out = records_.at(found->second);
  return true;
}

bool MemoryObjectStore::FirstRecordInRange(CEOID db, const std::string& low, std::string_view high,
                                           RecordRow& out) {
  auto dbIt = databases_.find(db);
  if (dbIt == databases_.end()) return false;
  const RecordOrder::Entry* found = dbIt->second.byKey.FirstInRange(low, high);
  if (found == nullptr) return false;
  out = records_.at(found->second);
  return true;
}

uint32_t MemoryObjectStore::RankOf(const Walk& walk, const RecordRow& at) {
  auto dbIt = databases_.find(walk.db);
  if (dbIt == databases_.end()) return 0;
  const Database& db = dbIt->second;
  return walk.byKey ? db.byKey.Rank({at.key, at.oid}) : db.byOid.Rank({std::string(), at.oid});
}

CEOID MemoryObjectStore::PutRecord(CEOID dbOid, CEOID oid, std::span<const CePropVal> values) {
  auto dbIt = databases_.find(dbOid);
  if (dbIt == databases_.end()) throw StoreError(kErrorInvalidHandle);
  Database& db = dbIt->second;
  if (oid == 0) {
    RecordRow row;
    row.db = dbOid;
    // Encoding throws on too large a record, so it comes before an identifier is taken or an order
    // changed.
    row.props = MergeProps({}, values);
    if (db.row.sorted) row.key = SortKeyOf(db.row.sort, row.props);
    row.oid = NewObjectId();
    db.byOid.Insert(std::string(), row.oid);
    if (db.row.sorted) db.byKey.Insert(row.key, row.oid);
    const CEOID id = row.oid;
    records_.emplace(id, std::move(row));
    return id;
  }
  auto it = records_.find(oid);
  if (it == records_.end() || it->second.db != dbOid) throw StoreError(kErrorNoData);
  RecordRow& row = it->second;
  std::string props = MergeProps(row.props, values);
  if (db.row.sorted) {
    std::string key = SortKeyOf(db.row.sort, props);
    // The old key is needed to find the entry, so it is erased before row.key is replaced.
    db.byKey.Erase(row.key, row.oid);
    row.key = std::move(key);
    db.byKey.Insert(row.key, row.oid);
  }
  row.props = std::move(props);
  return oid;
}

bool MemoryObjectStore::RemoveRecord(CEOID dbOid, CEOID oid) {
  auto it = records_.find(oid);
  if (it == records_.end() || it->second.db != dbOid) return false;
  Database& db = databases_.at(dbOid);
  db.byOid.Erase(std::string(), oid);
  // Does nothing in a database without a sort order, whose byKey is empty.
  db.byKey.Erase(it->second.key, oid);
  records_.erase(it);
  return true;
}

void MemoryObjectStore::StartTransaction() {
  try {
    before_ = std::make_unique<Content>(Content{databases_, records_, nextOid_});
  } catch (const std::bad_alloc&) {
    throw StoreError(kErrorInsufficientBuffer);
  }
}

void MemoryObjectStore::FinishTransaction() { before_.reset(); }

void MemoryObjectStore::UndoTransaction() noexcept {
  if (!before_) return;
  databases_ = std::move(before_->databases);
  records_ = std::move(before_->records);
  // Identifiers handed out since the transaction began will be handed out again.
  nextOid_ = before_->nextOid;
  before_.reset();
}

}  // namespace quorvel::platform
