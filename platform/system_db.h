// system.db: the SQLite database that holds the device's registry and its
// object-store databases.
//
// One SystemDb is one connection. It runs in WAL mode with a busy timeout,
// so the reader and the desktop manager can use the same device at once.
// Not thread-safe: one connection per thread. Errors throw SystemDbError
// with SQLite's message.
#pragma once

#include <sqlite3.h>

#include <stdexcept>
#include <string>

namespace quorvel::platform {

class SystemDbError : public std::runtime_error {
 public:
  SystemDbError(int code, const std::string& what) : std::runtime_error(what), code_(code) {}
  int code() const { return code_; }  // SQLite's primary result code

 private:
  int code_;
};

class SystemDb {
 public:
  // Opens (creating when missing) the database at path; ":memory:" gives a
  // private in-memory database. A path that is a link is not followed (it
  // cannot be opened). Throws SystemDbError when the file is not a
  // database, is damaged, or cannot be opened.
  explicit SystemDb(const std::string& path, int busyTimeoutMs = 5000);

  // A private in-memory copy of the database at path, for a device that
  // cannot be written: what is stored there is read, changes last as long
  // as the connection. Empty when there is no file at path. Throws
  // SystemDbError when the file cannot be read as a database.
  struct InMemoryCopy {};
  SystemDb(const std::string& path, InMemoryCopy);
  ~SystemDb();
  SystemDb(const SystemDb&) = delete;
  SystemDb& operator=(const SystemDb&) = delete;

  sqlite3* Handle() const { return db_; }
  const std::string& Path() const { return path_; }

  // Runs SQL without parameters (schema, pragmas). Throws on failure.
  void Exec(const char* sql);

  // Throws SystemDbError for a failing SQLite result code.
  void Check(int rc, const char* what) const;

 private:
  void Configure(int busyTimeoutMs);
  [[noreturn]] void FailOpen(int rc, const std::string& path);

  sqlite3* db_ = nullptr;
  std::string path_;
};

// A prepared statement, finalised on destruction.
class Statement {
 public:
  Statement(SystemDb& db, const char* sql);
  ~Statement();
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  sqlite3_stmt* get() const { return stmt_; }
  // Steps once: true for a row, false when done. Throws on error.
  bool Step();
  void Reset();

 private:
  SystemDb& db_;
  sqlite3_stmt* stmt_ = nullptr;
};

// BEGIN IMMEDIATE ... COMMIT; rolls back when destroyed without Commit().
// Inside a transaction already open on the connection it is a savepoint
// of that transaction instead (released by Commit, rolled back to when
// destroyed without it), so a piece of work that is one transaction on its
// own can run as part of a larger one.
class Transaction {
 public:
  explicit Transaction(SystemDb& db);
  ~Transaction();
  void Commit();

 private:
  SystemDb& db_;
  bool nested_ = false;
  bool done_ = false;
};

}  // namespace quorvel::platform
