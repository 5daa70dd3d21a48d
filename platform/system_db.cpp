#include "platform/system_db.h"

namespace quorvel::platform {

SystemDb::SystemDb(const std::string& path, int busyTimeoutMs) : path_(path) {
  const int rc = sqlite3_open_v2(path.c_str(), &db_,
                                 SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                                 nullptr);
  if (rc != SQLITE_OK) {
    std::string msg = db_ ? sqlite3_errmsg(db_) : "out of memory";
    sqlite3_close(db_);
    db_ = nullptr;
    throw SystemDbError(rc, "cannot open " + path + ": " + msg);
  }
  sqlite3_busy_timeout(db_, busyTimeoutMs);
  sqlite3_extended_result_codes(db_, 0);
  try {
    // Reading the schema proves the file is a database before anything else.
    // Two connections switching a new file to WAL at once can get BUSY at
    // once (SQLite's deadlock avoidance skips the busy handler): retry
    // within the timeout.
    for (int waited = 0;; waited += 10) {
      try {
        Exec("SELECT count(*) FROM sqlite_master");
        if (path != ":memory:") Exec("PRAGMA journal_mode=WAL");
        break;
      } catch (const SystemDbError& e) {
        if (e.code() != SQLITE_BUSY || waited >= busyTimeoutMs) throw;
        sqlite3_sleep(10);
      }
    }
    Exec("PRAGMA synchronous=NORMAL");
  } catch (...) {
    sqlite3_close(db_);
    db_ = nullptr;
    throw;
  }
}

SystemDb::~SystemDb() { sqlite3_close(db_); }

void SystemDb::Check(int rc, const char* what) const {
  if (rc == SQLITE_OK || rc == SQLITE_ROW || rc == SQLITE_DONE) return;
  throw SystemDbError(rc, std::string(what) + " on " + path_ + ": " + sqlite3_errmsg(db_));
}

void SystemDb::Exec(const char* sql) {
  char* err = nullptr;
  const int rc = sqlite3_exec(db_, sql, nullptr, nullptr, &err);
  if (rc != SQLITE_OK) {
    std::string msg = err ? err : sqlite3_errstr(rc);
    sqlite3_free(err);
    throw SystemDbError(rc, path_ + ": " + msg);
  }
}

Statement::Statement(SystemDb& db, const char* sql) : db_(db) {
  db_.Check(sqlite3_prepare_v2(db.handle(), sql, -1, &stmt_, nullptr), "prepare");
}

Statement::~Statement() { sqlite3_finalize(stmt_); }

bool Statement::Step() {
  const int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  sqlite3_reset(stmt_);
  db_.Check(rc, "step");
  return false;
}

void Statement::Reset() {
  sqlite3_reset(stmt_);
  sqlite3_clear_bindings(stmt_);
}

Transaction::Transaction(SystemDb& db) : db_(db) { db_.Exec("BEGIN IMMEDIATE"); }

Transaction::~Transaction() {
  if (!done_) sqlite3_exec(db_.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
}

void Transaction::Commit() {
  db_.Exec("COMMIT");
  done_ = true;
}

}  // namespace quorvel::platform
