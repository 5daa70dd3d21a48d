/*
 * Implements the handle-based store interface on top of storage primitives that a derived class
 * supplies. Opening a database records a walk order under a new handle; a seek runs a primitive
 * and leaves the record it reached in the handle through Reached; a read decodes that kept copy
 * and fills the caller's buffer. The writes_ counter ties them together: writes, deletions and
 * transaction ends raise it, and a read whose copy carries an older count fetches the record
 * again. A StoreError from a primitive becomes the last error, which a successful call does not
 * clear.
 */
#include "platform/object_store_base.h"

#include <algorithm>
#include <new>

namespace quorvel::platform {

// The pointer stays valid while the handle is in the map, as std::map does not move its elements.
// A null result has already set the last error, so callers just return.
ObjectStoreBase::HandleState* ObjectStoreBase::Find(CeHandle h) {
  auto it = handles_.find(h);
  if (it == handles_.end()) {
    Fail(kErrorInvalidHandle);
    return nullptr;
  }
  return &it->second;
}

CeHandle ObjectStoreBase::CeOpenDatabase(CEOID* oid, std::u16string_view name, CEPROPID sortProperty,
                                         uint32_t flags) {
  if (oid == nullptr || flags != 0) {
    Fail(kErrorInvalidParameter);
    return kInvalidHandle;
  }
  try {
    DatabaseRow row;
    const bool found = *oid == 0 ? FindDatabaseByName(DatabaseNameKey(name), row) : FindDatabase(*oid, row);
    if (!found) {
      Fail(kErrorFileNotFound);
      return kInvalidHandle;
    }
    HandleState st;
    st.walk.db = row.oid;
    st.walk.dbSorted = row.sorted;
    // A handle can follow only the database's own sort order, matched by the full identifier: the
    // same number with another type is refused. The check comes before *oid is written, so a
    // refused open leaves it alone.
    if (sortProperty != 0) {
      if (!row.sorted || row.sort.propid != sortProperty) {
        Fail(kErrorInvalidParameter);
        return kInvalidHandle;
      }
      st.walk.byKey = true;
      st.sort = row.sort;
    }
    *oid = row.oid;
    const CeHandle h = nextHandle_++;
    // Wraps to 1 before reaching kInvalidHandle, so neither 0 nor the failure value is handed out.
    if (nextHandle_ == kInvalidHandle) nextHandle_ = 1;
    handles_[h] = std::move(st);
    return h;
  } catch (const StoreError& e) {
    Fail(e.code());
    return kInvalidHandle;
  }
}

CEOID ObjectStoreBase::CeCreateDatabase(std::u16string_view name, uint32_t dbType,
                                        std::span<const SortOrderSpec> sortOrders) {
  // Checked before anything reaches the storage. The name length counts 16-bit units, so 31 pass
  // and 32 fail.
  if (name.empty() || name.size() > kCedbMaxDatabaseNameLength || name.find(u'\0') != name.npos ||
      sortOrders.size() > 1 || (sortOrders.size() == 1 && !IsValidSortOrder(sortOrders[0]))) {
    Fail(kErrorInvalidParameter);
    return 0;
  }
  DatabaseRow row;
  row.name = std::u16string(name);
  row.type = dbType;
  row.sorted = sortOrders.size() == 1;
  if (row.sorted) row.sort = sortOrders[0];
  try {
    const CEOID oid = InsertDatabase(row, DatabaseNameKey(name));
    ++writes_;
    return oid;
  } catch (const StoreError& e) {
    Fail(e.code());
    return 0;
  }
}

CEOID ObjectStoreBase::Reached(HandleState& st, bool found, RecordRow&& row, uint32_t* index) {
  if (!found) {
    Fail(kErrorNoMoreItems);
    return 0;
  }
  // RankOf runs before the handle changes: if it throws, the old current record stays. It also
  // needs the row before its strings are moved away.
  if (index != nullptr) *index = RankOf(st.walk, row);
  st.current = std::move(row);
  st.hasCurrent = true;
  st.version = writes_;
  return st.current.oid;
}

CEOID ObjectStoreBase::CeSeekDatabase(CeHandle h, uint32_t kind, uint32_t value, uint32_t* index) {
  HandleState* st = Find(h);
  if (st == nullptr) return 0;
  try {
    RecordRow row;
    bool found = false;
    switch (kind) {
      case kCedbSeekCeoid:
        // FindRecord looks in any database, so the record's db has to be compared with the
        // handle's.
        found = value != 0 && FindRecord(value, row) && row.db == st->walk.db;
        break;
      case kCedbSeekBeginning:
        found = StepRecord(st->walk, nullptr, true, value, row);
        break;
      case kCedbSeekCurrent: {
        if (!st->hasCurrent) {
          Fail(kErrorNoData);
          return 0;
        }
        // Widened to 64 bits so that the most negative step can be negated: -2147483648 gives a
        // skip of 2147483647.
        const int64_t step = static_cast<int32_t>(value);
        // A zero step fetches the current record again, and fails if it has gone.
        if (step == 0) {
          found = FindRecord(st->current.oid, row) && row.db == st->walk.db;
        } else {
          // StepRecord counts the records passed over, hence one less than the distance: a step of
          // 3 skips 2 forward, a step of -1 skips 0 backward.
          const uint32_t skip = static_cast<uint32_t>((step > 0 ? step : -step) - 1);
          found = StepRecord(st->walk, &st->current, step > 0, skip, row);
        }
        break;
      }
      default:
        Fail(kErrorInvalidParameter);
        return 0;
    }
    return Reached(*st, found, std::move(row), index);
  } catch (const StoreError& e) {
    Fail(e.code());
    return 0;
  }
}

CEOID ObjectStoreBase::CeSeekDatabase(CeHandle h, uint32_t kind, const CePropVal& value, uint32_t* index) {
  HandleState* st = Find(h);
  if (st == nullptr) return 0;
  // A handle opened with property 0 has byKey false and cannot seek by value.
  if (kind != kCedbSeekValueGreaterOrEqual || !st->walk.byKey || value.propid != st->sort.propid) {
    Fail(kErrorInvalidParameter);
    return 0;
  }
  try {
    RecordRow row;
    // The low key is inclusive, so an equal value is a hit. The search covers the whole range and
    // does not depend on the current record.
    const bool found = FirstRecordInRange(st->walk.db, SeekKeyOf(st->sort, value), kSeekKeyLimit, row);
    return Reached(*st, found, std::move(row), index);
  } catch (const StoreError& e) {
    Fail(e.code());
    return 0;
  }
}

CEOID ObjectStoreBase::CeReadRecordProps(CeHandle h, uint32_t flags, uint16_t* count,
                                         std::span<const CEPROPID> propIds, PropBuffer& buffer) {
  HandleState* st = Find(h);
  if (st == nullptr) return 0;
  if (count == nullptr || (flags & ~kCedbAllowRealloc) != 0 || propIds.size() > 0xFFFF) {
    Fail(kErrorInvalidParameter);
    return 0;
  }
  if (!st->hasCurrent) {
    Fail(kErrorNoData);
    return 0;
  }
  try {
    if (st->version != writes_) {
      // Something was written through this store since the seek: read the
      // record afresh.
      RecordRow row;
      if (!FindRecord(st->current.oid, row) || row.db != st->walk.db) {
        Fail(kErrorNoData);
        return 0;
      }
      // Only the properties are renewed. The key stays as the seek found it, so a relative seek
      // still starts from that place even if a write has changed the sort value.
      st->current.props = std::move(row.props);
      st->version = writes_;
    }
    DecodedProps props;
    DecodeProps(st->current.props, props);
    std::vector<CePropVal> chosen;
    // The views in the moved values still point into props.text and current.props, which both live
    // until Assign has copied them.
    if (propIds.empty()) {
      chosen = std::move(props.values);
    } else {
      for (CEPROPID id : propIds) {
        // The result follows the request, not the record: an identifier listed twice comes back
        // twice.
        auto it = std::find_if(props.values.begin(), props.values.end(),
                               [&](const CePropVal& v) { return v.propid == id; });
        if (it != props.values.end()) {
          chosen.push_back(*it);
        } else {
          CePropVal missing = CePropVal::Of(id);
          missing.flags = kCedbPropNotFound;
          chosen.push_back(missing);
        }
      }
    }
    if (!buffer.Assign(chosen, (flags & kCedbAllowRealloc) != 0)) {
      Fail(kErrorInsufficientBuffer);
      return 0;
    }
    *count = static_cast<uint16_t>(chosen.size());
    return st->current.oid;
  } catch (const StoreError& e) {
    Fail(e.code());
    return 0;
  } catch (const std::bad_alloc&) {
    // Running out of memory, while growing the buffer or earlier, is reported as a buffer that is
    // too small.
    Fail(kErrorInsufficientBuffer);
    return 0;
  }
}

CEOID ObjectStoreBase::CeWriteRecordProps(CeHandle h, CEOID oid, std::span<const CePropVal> values) {
  HandleState* st = Find(h);
  if (st == nullptr) return 0;
  try {
    CheckWriteValues(values);
    const CEOID written = PutRecord(st->walk.db, oid, values);
    ++writes_;
    return written;
  } catch (const StoreError& e) {
    ++writes_;  // a failed write may still have changed what a handle holds
    Fail(e.code());
    return 0;
  }
}

bool ObjectStoreBase::CeDeleteRecord(CeHandle h, CEOID oid) {
  HandleState* st = Find(h);
  if (st == nullptr) return false;
  try {
    // Raised before the outcome is known, so a call that fails counts too; an unneeded raise only
    // makes a later read fetch its record again.
    ++writes_;
    if (oid == 0 || !RemoveRecord(st->walk.db, oid)) {
      Fail(kErrorNoData);
      return false;
    }
    return true;
  } catch (const StoreError& e) {
    Fail(e.code());
    return false;
  }
}

// Handles open on the database stay in the map until they are closed. The raised count makes their
// next read look the record up again, and that lookup fails.
bool ObjectStoreBase::CeDeleteDatabase(CEOID oid) {
  try {
    ++writes_;
    if (oid == 0 || !RemoveDatabase(oid)) {
      Fail(kErrorFileNotFound);
      return false;
    }
    return true;
  } catch (const StoreError& e) {
    Fail(e.code());
    return false;
  }
}

bool ObjectStoreBase::CeOidGetInfo(CEOID oid, CeOidInfo& info) {
  try {
    DatabaseRow db;
    RecordRow rec;
    // Databases and records share one range of identifiers, so the record lookup is tried only
    // when no database matches. If neither does, info keeps its content.
    if (oid != 0 && FindDatabase(oid, db)) {
      info = CeOidInfo{};
      info.type = CeObjectType::kDatabase;
      info.name = db.name;
      info.dbType = db.type;
      info.numRecords = CountRecords(oid);
      if (db.sorted) info.sortOrders.push_back(db.sort);
      return true;
    }
    if (oid != 0 && FindRecord(oid, rec)) {
      info = CeOidInfo{};
      info.type = CeObjectType::kRecord;
      info.parent = rec.db;
      return true;
    }
    Fail(kErrorFileNotFound);
    return false;
  } catch (const StoreError& e) {
    Fail(e.code());
    return false;
  }
}

bool ObjectStoreBase::CeCloseHandle(CeHandle h) {
  if (handles_.erase(h) == 0) {
    Fail(kErrorInvalidHandle);
    return false;
  }
  return true;
}

bool ObjectStoreBase::BeginTransaction() {
  if (inTransaction_) {
    Fail(kErrorInvalidParameter);
    return false;
  }
  try {
    StartTransaction();
    // Set only once StartTransaction has returned, so a failed start leaves no transaction open.
    inTransaction_ = true;
    return true;
  } catch (const StoreError& e) {
    Fail(e.code());
    return false;
  }
}

bool ObjectStoreBase::CommitTransaction() {
  if (!inTransaction_) {
    Fail(kErrorInvalidParameter);
    return false;
  }
  // Cleared before the attempt: a failing FinishTransaction has undone everything, so the
  // transaction is over either way and a later RollbackTransaction does nothing. The count is
  // raised first for the same reason, as copies fetched inside may no longer match the storage.
  inTransaction_ = false;
  ++writes_;
  try {
    FinishTransaction();
    return true;
  } catch (const StoreError& e) {
    Fail(e.code());
    return false;
  }
}

void ObjectStoreBase::RollbackTransaction() {
  if (!inTransaction_) return;
  inTransaction_ = false;
  ++writes_;  // what the handles fetched inside it may be gone
  UndoTransaction();
}

}  // namespace quorvel::platform
