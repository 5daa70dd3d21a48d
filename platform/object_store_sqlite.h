// The object store kept in system.db (SQLite): every write one
// transaction (or, inside BeginTransaction ... CommitTransaction, a
// savepoint of the one transaction BEGIN ... COMMIT), in WAL mode with a busy timeout, so the reader and the
// desktop manager can use one device at once without losing a write, and a
// program killed halfway loses nothing it was told was written.
//
// A system.db that cannot be used (damaged, not a database, locked past
// the timeout, read-only, full) makes the calls fail with the matching
// GetLastError code; nothing already stored is changed. The connection is
// opened on first use and again on the next call after a failed open.
//
// The store keeps the walking order of each database it has walked in
// memory (about 200 bytes a record), read again whenever another
// connection has changed the file.
#pragma once

#include <array>
#include <initializer_list>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/object_store_base.h"
#include "platform/object_store_order.h"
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
  void StartTransaction() override;
  void FinishTransaction() override;
  void UndoTransaction() noexcept override;

 private:
  enum Query : int;  // the statements the store keeps prepared

  // The walking orders of one database, as this store last saw them.
  struct Orders {
    RecordOrder byKey;  // sorted databases
    RecordOrder byOid;  // creation order
  };

  SystemDb& Db();
  Statement& Prepared(Query q);
  // Runs a primitive on the connection, turning SQLite's failures into
  // StoreError (and forgetting the orders, which may no longer hold).
  template <typename F>
  auto Guarded(F&& f) -> decltype(f());
  // The pager's data version as of the connection's last transaction:
  // changes with every commit, ours or another connection's.
  uint32_t FileDataVersion();
  // After a statement: true when the file is as the orders last saw it;
  // otherwise forgets the orders (they are read again when needed).
  bool OrdersCurrent();
  // After committing a change that has been applied to the orders.
  void AfterOwnWrite();
  void ForgetOrders();
  // A read, only to learn the data version.
  void Ping();
  // Loads the order of a database when it is not loaded.
  Orders& OrdersOf(CEOID db, bool sorted);
  // Looks an entry up with find and reads its record, again while the file
  // changes under the answer.
  template <typename Lookup>
  bool FindListed(CEOID db, bool sorted, bool byKey, Lookup find, RecordRow& out);
  // Reads the record an order entry names; false when it is gone or no
  // longer matches the entry.
  bool FetchListed(CEOID db, const RecordOrder::Entry& entry, bool byKey, RecordRow& out);
  std::optional<sqlite3_int64> MaxObjectId();
  // Inside a transaction: runs the deletions (each given oid), leaving a
  // tombstone when they took the largest identifier.
  void DeleteKeepingLargestId(std::initializer_list<Query> deletions, CEOID oid);

  std::string path_;
  int busyTimeoutMs_ = 5000;
  std::unique_ptr<SystemDb> owned_;
  SystemDb* db_ = nullptr;
  bool schemaReady_ = false;
  std::array<std::unique_ptr<Statement>, 24> statements_;
  std::string lastMessage_;
  std::map<CEOID, Orders> orders_;
  uint32_t knownVersion_ = 0;  // the data version orders_ holds
  bool haveVersion_ = false;
  bool transactionOpen_ = false;  // BEGIN ran for BeginTransaction and no COMMIT or ROLLBACK yet
};

}  // namespace quorvel::platform
