// The object store kept in system.db (SQLite): every write one
// transaction, in WAL mode with a busy timeout, so the reader and the
// desktop manager can use one device at once without losing a write, and a
// program killed halfway loses nothing it was told was written.
//
// A system.db that cannot be used (damaged, not a database, locked past
// the timeout, read-only, full) makes the calls fail with the matching
// GetLastError code; nothing already stored is changed. The connection is
// opened on first use and again on the next call after a failed open.
#pragma once

#include <array>
#include <memory>
#include <string>

#include "platform/object_store_base.h"
#include "platform/system_db.h"

namespace quorvel::platform {

class SqliteObjectStore : public ObjectStoreBase {
 public:
  // Works on the system.db at path (":memory:" for a private one).
  explicit SqliteObjectStore(std::string path, int busyTimeoutMs = 5000);
  // Works on a connection the caller owns and keeps open while the store lives.
  explicit SqliteObjectStore(SystemDb& db);
  ~SqliteObjectStore() override;

  // SQLite's message for the last failure ("" when it was not SQLite's).
  const std::string& LastErrorMessage() const { return lastMessage_; }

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

 private:
  enum Query : int;  // the statements the store keeps prepared

  SystemDb& Db();
  Statement& Prepared(Query q);
  template <typename F>
  auto Guarded(F&& f) -> decltype(f());

  std::string path_;
  int busyTimeoutMs_ = 5000;
  std::unique_ptr<SystemDb> owned_;
  SystemDb* db_ = nullptr;
  bool schemaReady_ = false;
  std::array<std::unique_ptr<Statement>, 24> statements_;
  std::string lastMessage_;
};

}  // namespace quorvel::platform
