#include "platform/object_store_memory.h"

#include <iterator>
#include <utility>

namespace quorvel::platform {

CEOID MemoryObjectStore::NewObjectId() {
  if (nextOid_ == 0 || nextOid_ > 0xFFFFFFFFu) throw StoreError{kErrorDiskFull};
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
  if (FindDatabaseByName(nameKey, existing)) throw StoreError{kErrorAlreadyExists};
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
  for (CEOID rec : it->second.byOid) records_.erase(rec);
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

namespace {

// In an ordered set: forward, the entry skip places after the first one
// above `from` (or after the first entry when there is no from); backward,
// the (skip + 1)-th entry below `from`.
template <typename Set>
bool StepIn(const Set& set, const typename Set::key_type* from, bool forward, uint32_t skip,
            typename Set::const_iterator& out) {
  if (forward) {
    auto it = from ? set.upper_bound(*from) : set.begin();
    for (uint32_t i = 0; i < skip && it != set.end(); ++i) ++it;
    if (it == set.end()) return false;
    out = it;
    return true;
  }
  if (from == nullptr) return false;
  auto it = set.lower_bound(*from);
  for (uint64_t i = 0; i <= skip; ++i) {
    if (it == set.begin()) return false;
    --it;
  }
  out = it;
  return true;
}

}  // namespace

bool MemoryObjectStore::StepRecord(const Walk& walk, const RecordRow* from, bool forward, uint32_t skip,
                                   RecordRow& out) {
  auto dbIt = databases_.find(walk.db);
  if (dbIt == databases_.end()) return false;
  const Database& db = dbIt->second;
  CEOID found = 0;
  if (walk.byKey) {
    const std::pair<std::string, CEOID> at = from ? std::make_pair(from->key, from->oid) : std::make_pair(std::string(), 0u);
    decltype(db.byKey)::const_iterator it;
    if (!StepIn(db.byKey, from ? &at : nullptr, forward, skip, it)) return false;
    found = it->second;
  } else {
    decltype(db.byOid)::const_iterator it;
    if (!StepIn(db.byOid, from ? &from->oid : nullptr, forward, skip, it)) return false;
    found = *it;
  }
  out = records_.at(found);
  return true;
}

bool MemoryObjectStore::FirstRecordInRange(CEOID db, const std::string& low, std::string_view high,
                                           RecordRow& out) {
  auto dbIt = databases_.find(db);
  if (dbIt == databases_.end()) return false;
  auto it = dbIt->second.byKey.lower_bound({low, 0});
  if (it == dbIt->second.byKey.end() || !(std::string_view(it->first) < high)) return false;
  out = records_.at(it->second);
  return true;
}

uint32_t MemoryObjectStore::RankOf(const Walk& walk, const RecordRow& at) {
  auto dbIt = databases_.find(walk.db);
  if (dbIt == databases_.end()) return 0;
  const Database& db = dbIt->second;
  if (walk.byKey)
    return static_cast<uint32_t>(std::distance(db.byKey.begin(), db.byKey.lower_bound({at.key, at.oid})));
  return static_cast<uint32_t>(std::distance(db.byOid.begin(), db.byOid.lower_bound(at.oid)));
}

CEOID MemoryObjectStore::PutRecord(CEOID dbOid, CEOID oid, std::span<const CePropVal> values) {
  auto dbIt = databases_.find(dbOid);
  if (dbIt == databases_.end()) throw StoreError{kErrorInvalidHandle};
  Database& db = dbIt->second;
  if (oid == 0) {
    RecordRow row;
    row.db = dbOid;
    row.props = MergeProps({}, values);
    if (db.row.sorted) row.key = SortKeyOf(db.row.sort, row.props);
    row.oid = NewObjectId();
    db.byOid.insert(row.oid);
    if (db.row.sorted) db.byKey.insert({row.key, row.oid});
    const CEOID id = row.oid;
    records_.emplace(id, std::move(row));
    return id;
  }
  auto it = records_.find(oid);
  if (it == records_.end() || it->second.db != dbOid) throw StoreError{kErrorNoData};
  RecordRow& row = it->second;
  std::string props = MergeProps(row.props, values);
  if (db.row.sorted) {
    std::string key = SortKeyOf(db.row.sort, props);
    db.byKey.erase({row.key, row.oid});
    row.key = std::move(key);
    db.byKey.insert({row.key, row.oid});
  }
  row.props = std::move(props);
  return oid;
}

bool MemoryObjectStore::RemoveRecord(CEOID dbOid, CEOID oid) {
  auto it = records_.find(oid);
  if (it == records_.end() || it->second.db != dbOid) return false;
  Database& db = databases_.at(dbOid);
  db.byOid.erase(oid);
  db.byKey.erase({it->second.key, oid});
  records_.erase(it);
  return true;
}

}  // namespace quorvel::platform
