#include "search/search_index.h"

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <new>
#include <string_view>

#include "library/title_folders.h"
#include "notes/annotation_rec.h"
#include "notes/bookmark_rec.h"
#include "platform/path_message.h"
#include "platform/code_page.h"
#include "search/index_functions.h"
#include "search/search_query.h"
#include "search/search_text.h"
#include "search/snippet.h"
#include "titles/decode_chapter.h"
#include "titles/title.h"
#include "titles/title_lookup.h"

namespace quorvel {
namespace {

constexpr const char* kFormat = "quorvel search index 1";

constexpr const char* kInUse = "the search index is in use by another program; try again when it is done";

// Whether an SQLite result says another connection holds the database.
bool IsBusy(int rc) { return (rc & 0xFF) == SQLITE_BUSY || (rc & 0xFF) == SQLITE_LOCKED; }

// A prepared statement, finalized when it goes.
class Statement {
 public:
  Statement(sqlite3* db, const char* sql) : db_(db) {
    if (const int rc = sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr); rc != SQLITE_OK) {
      if (rc == SQLITE_NOMEM) throw std::bad_alloc();
      if (IsBusy(rc)) throw SearchIndexError(kInUse);
      throw SearchIndexError(std::string("the search index cannot be read: ") + sqlite3_errmsg(db));
    }
  }
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  Statement& Bind(int i, int64_t v) {
    sqlite3_bind_int64(stmt_, i, v);
    return *this;
  }
  Statement& Bind(int i, const std::string& v) {
    sqlite3_bind_text(stmt_, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
    return *this;
  }
  Statement& BindBlob(int i, const std::string& v) {
    sqlite3_bind_blob(stmt_, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
    return *this;
  }
  // True for a row, false when done; throws on an error.
  bool Step() {
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    if (rc == SQLITE_NOMEM) throw std::bad_alloc();
    if (IsBusy(rc)) throw SearchIndexError(kInUse);
    throw SearchIndexError(std::string("the search index cannot be used: ") + sqlite3_errmsg(db_));
  }
  void Run() {
    Step();
    Reset();
  }
  void Reset() {
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
  }
  int64_t Int(int i) { return sqlite3_column_int64(stmt_, i); }
  double Real(int i) { return sqlite3_column_double(stmt_, i); }
  std::string Text(int i) {
    const void* p = sqlite3_column_blob(stmt_, i);
    const int n = sqlite3_column_bytes(stmt_, i);
    return p ? std::string(static_cast<const char*>(p), static_cast<size_t>(n)) : std::string();
  }
  sqlite3_stmt* get() { return stmt_; }

 private:
  sqlite3* db_;
  sqlite3_stmt* stmt_ = nullptr;
};

// What the index holds of one title file.
struct KnownTitle {
  int64_t size = 0;
  int64_t changeTime = 0;
  int64_t titleId = 0;
  bool failed = false;
  std::string error;
  std::string name;
  bool seen = false;
};

// Why a title cannot be decoded, as the title said it.
std::string Why(const CTitle& title, const std::string& fallback) {
  return title.LastError().empty() ? fallback : title.LastError();
}

// The name of each chapter the contents tree lists (the first place it is
// listed, depth first), by chapter index.
void CollectChapterNames(const ContentsList& items, std::map<int, std::u16string>& names) {
  for (const auto& item : items) {
    if (const CChapterInfo* c = item->AsChapter()) {
      names.emplace(c->GetChapterIndex(), c->GetName());
    } else if (const CSectionInfo* s = item->AsSection()) {
      CollectChapterNames(s->GetChildren(), names);
    }
  }
}

}  // namespace

std::vector<LibraryFile> ListLibraryFiles(platform::IFileSystem& fs, const std::vector<std::string>& folders) {
  std::vector<LibraryFile> files;
  for (std::string folder : folders) {
    if (folder.empty()) continue;
    if (folder.back() != '\\') folder += '\\';
    std::vector<platform::FindData> found;
    try {
      found = fs.FindFiles(folder + "*.pdb");
    } catch (const platform::FileError&) {
      continue;  // as the library scan skips it
    }
    for (const platform::FindData& f : found) {
      const std::string path = folder + f.name;
      if (f.isDirectory || !IsTitleFilePath(path)) continue;
      // The stamp as the titles' own change check takes it; a file gone
      // since the listing is left out.
      const std::optional<platform::FileStamp> stamp = fs.Stamp(path);
      if (!stamp) continue;
      files.push_back({path, stamp->size, static_cast<int64_t>(stamp->changeTime)});
    }
  }
  return files;
}

SearchIndex::SearchIndex(const std::string& deviceRoot, bool inMemory, std::vector<std::string>* messages)
    : path_(inMemory ? std::string(":memory:") : deviceRoot + "/search.db"),
      inMemory_(inMemory),
      tally_(std::make_unique<RankTally>()) {
  OpenOrRebuild(messages);
}

SearchIndex::~SearchIndex() { Close(); }

void SearchIndex::Close() {
  if (db_) sqlite3_close_v2(db_);
  db_ = nullptr;
}

void SearchIndex::Exec(const char* sql) {
  char* error = nullptr;
  if (const int rc = sqlite3_exec(db_, sql, nullptr, nullptr, &error); rc != SQLITE_OK) {
    const std::string text = error ? error : sqlite3_errmsg(db_);
    sqlite3_free(error);
    if (rc == SQLITE_NOMEM) throw std::bad_alloc();
    if (IsBusy(rc)) throw SearchIndexError(kInUse);
    throw SearchIndexError("the search index " + path_ + " cannot be used: " + text);
  }
}

bool SearchIndex::TryOpen(std::string& why) {
  if (!inMemory_) {
    struct stat st {};
    if (::lstat(path_.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
      if (S_ISDIR(st.st_mode)) throw SearchIndexError(path_ + " is a folder, not a search index");
      why = path_ + " is not a plain file (a link is never followed)";
      return false;
    }
  }
  const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOFOLLOW;
  if (sqlite3_open_v2(path_.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
    why = path_ + " cannot be opened: " + (db_ ? sqlite3_errmsg(db_) : "out of memory");
    Close();
    return false;
  }
  sqlite3_busy_timeout(db_, 5000);
  try {
    // Two connections turning a new file to WAL at once: SQLite refuses one
    // at once rather than let both wait for each other; it tries again
    // while the other finishes (about as long as the busy timeout).
    for (int attempt = 0;; ++attempt) {
      try {
        Exec("PRAGMA journal_mode=WAL;");
        break;
      } catch (const SearchIndexError& e) {
        if (std::string_view(e.what()) != kInUse || attempt >= 100) throw;
        sqlite3_sleep(50);
      }
    }
    Exec("PRAGMA synchronous=NORMAL;");
    const auto tableCount = [&] {
      Statement tables(db_, "SELECT count(*) FROM sqlite_master");
      tables.Step();
      return tables.Int(0);
    };
    if (tableCount() == 0) {
      // Made in one write transaction, looked at again inside it: another
      // program making it at the same moment waits here and then finds it
      // whole, never half-made.
      Exec("BEGIN IMMEDIATE");
      try {
        if (tableCount() == 0) CreateSchema();
        Exec("COMMIT");
      } catch (...) {
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
      }
    }
    Statement hasMeta(db_, "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = 'meta'");
    hasMeta.Step();
    if (hasMeta.Int(0) == 0) {
      why = path_ + " is another program's database, not a search index";
      Close();
      return false;
    }
    Statement format(db_, "SELECT value FROM meta WHERE key = 'format'");
    if (!format.Step() || format.Text(0) != kFormat) {
      why = path_ + " is not a search index of this version";
      Close();
      return false;
    }
    // The tables the index uses must be there and readable.
    Statement check(db_, "SELECT (SELECT count(*) FROM titles LIMIT 1), (SELECT count(*) FROM rows LIMIT 1), "
                         "(SELECT count(*) FROM passages WHERE passages MATCH 'x' LIMIT 1)");
    check.Step();
  } catch (const SearchIndexError& e) {
    // Another program holding it is no damage: it stays as it is.
    const int code = sqlite3_errcode(db_) & 0xFF;
    if (code == SQLITE_BUSY || code == SQLITE_LOCKED || std::string_view(e.what()) == kInUse) {
      Close();
      throw SearchIndexError(path_ + " is in use by another program; try again when it is done");
    }
    why = path_ + " is damaged (" + sqlite3_errmsg(db_) + ")";
    Close();
    return false;
  }
  return Prepared();
}

bool SearchIndex::Prepared() {
  if (!RegisterIndexFunctions(db_, tally_.get())) {
    Close();
    throw SearchIndexError("the search index " + path_ + " cannot be used: SQLite's full-text search is missing");
  }
  return true;
}

void SearchIndex::OpenOrRebuild(std::vector<std::string>* messages) {
  std::string why;
  if (TryOpen(why)) return;
  if (messages) messages->push_back(why + "; the search index is built again");
  // Only the entry itself goes: a link is removed, never what it leads to.
  for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
    const std::string p = path_ + suffix;
    if (::unlink(p.c_str()) != 0 && errno != ENOENT) {
      throw SearchIndexError("the search index " + p + " cannot be removed: " + std::strerror(errno));
    }
  }
  if (!TryOpen(why)) throw SearchIndexError(why);
}

void SearchIndex::CreateSchema() {
  Exec("CREATE TABLE meta(key TEXT PRIMARY KEY, value TEXT);"
       "CREATE TABLE titles(file TEXT PRIMARY KEY, size INTEGER, change_time INTEGER, title_id INTEGER,"
       " name TEXT, failed INTEGER, error TEXT);"
       "CREATE TABLE rows(id INTEGER PRIMARY KEY, kind INTEGER, file TEXT, title_id INTEGER, title TEXT,"
       " chapter INTEGER, chapter_name TEXT, note_id INTEGER, position INTEGER, points BLOB);"
       "CREATE INDEX rows_file ON rows(file);"
       "CREATE INDEX rows_title ON rows(title_id);"
       "CREATE VIRTUAL TABLE passages USING fts5(body, tokenize = 'unicode61 remove_diacritics 2');");
  Statement format(db_, "INSERT INTO meta VALUES('format', ?1)");
  format.Bind(1, std::string(kFormat)).Run();
}

IndexSummary SearchIndex::Update(platform::IFileSystem& fs, const std::vector<LibraryFile>& files,
                                 const Progress& progress) {
  tally_->ForgetLengths();  // rows change from here on
  IndexSummary summary;
  summary.titles = static_cast<int>(files.size());
  std::map<std::string, KnownTitle> known;
  {
    Statement all(db_, "SELECT file, size, change_time, title_id, failed, error, name FROM titles");
    while (all.Step()) {
      known[all.Text(0)] = {all.Int(1), all.Int(2), all.Int(3), all.Int(4) != 0, all.Text(5), all.Text(6), false};
    }
  }
  // A file whose stamp (size, change time) is the one indexed is the file
  // indexed, its title ID included, so its header is not read again; any
  // other is read and indexed again. Every title goes
  // into the lookup first: the links of each chapter are decoded against
  // the whole library, as the reader decodes them.
  // When nothing is to be indexed, no lookup is made.
  std::vector<char> stale(files.size(), 0);
  bool anyStale = false;
  for (size_t i = 0; i < files.size(); ++i) {
    auto it = known.find(files[i].path);
    stale[i] = it == known.end() || it->second.size != static_cast<int64_t>(files[i].size) ||
               it->second.changeTime != files[i].changeTime;
    anyStale = anyStale || stale[i];
  }
  std::vector<std::unique_ptr<CTitle>> titles(files.size());
  TitleListLookup lookup;
  for (size_t i = 0; anyStale && i < files.size(); ++i) {
    const LibraryFile& f = files[i];
    if (!stale[i]) {
      const KnownTitle& k = known.find(f.path)->second;
      if (!k.failed) lookup.Add(platform::Utf8ToUtf16(k.name), static_cast<uint32_t>(k.titleId));
      continue;
    }
    titles[i] = std::make_unique<CTitle>(fs, f.path);
    if (titles[i]->HasDatabaseHeader()) lookup.Add(titles[i]->GetName(), titles[i]->GetTitleId());
  }

  Statement deleteBody(db_, "DELETE FROM passages WHERE rowid IN (SELECT id FROM rows WHERE file = ?1)");
  Statement deleteRows(db_, "DELETE FROM rows WHERE file = ?1");
  Statement deleteTitle(db_, "DELETE FROM titles WHERE file = ?1");
  Statement putTitle(db_, "INSERT OR REPLACE INTO titles VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7)");
  Statement putRow(db_, "INSERT INTO rows(kind, file, title_id, title, chapter, chapter_name, note_id, position, points)"
                        " VALUES(0, ?1, ?2, ?3, ?4, ?5, 0, 0, ?6)");
  Statement putBody(db_, "INSERT INTO passages(rowid, body) VALUES(last_insert_rowid(), ?1)");
  auto removeRows = [&](const std::string& file) {
    deleteBody.Bind(1, file).Run();
    deleteRows.Bind(1, file).Run();
  };

  for (size_t i = 0; i < files.size(); ++i) {
    const LibraryFile& f = files[i];
    auto it = known.find(f.path);
    if (it != known.end()) {
      KnownTitle& k = it->second;
      k.seen = true;
      if (!stale[i]) {  // the stamp is the one indexed
        if (k.failed) {
          ++summary.failed;
          summary.failures.push_back(platform::NamedOnce(f.path, k.error));
        } else {
          ++summary.unchanged;
        }
        if (progress) progress(static_cast<int>(i + 1), summary.titles);
        continue;
      }
    }
    if (!titles[i]) titles[i] = std::make_unique<CTitle>(fs, f.path);
    CTitle& title = *titles[i];
    const int64_t titleId = title.GetTitleId();
    const std::string name = platform::Utf16ToUtf8(title.GetName());
    std::string error;
    Exec("BEGIN IMMEDIATE");  // waits for another writer, never reads a stale snapshot first
    try {
      removeRows(f.path);
      if (!title.HasDatabaseHeader() || !title.Open()) {
        error = Why(title, "the title cannot be read");
      } else {
        NoAnnotations none;
        std::map<int, std::u16string> chapterNames;
        CollectChapterNames(title.GetContents(), chapterNames);
        for (int k = 0; k < title.GetChapterCount() && error.empty(); ++k) {
          // One chapter at a time: its text goes before the next is decoded.
          const std::unique_ptr<CChapterContent> c = DecodeChapter(title, k, lookup, none);
          if (!c) {
            error = Why(title, "chapter " + std::to_string(k) + " cannot be decoded");
            break;
          }
          const SearchText text = MakeSearchText(c->TextView());
          // As the reader names it: from the contents, else the chapter's caption.
          const auto listed = chapterNames.find(k);
          const std::string chapterName =
              platform::Utf16ToUtf8(listed != chapterNames.end() ? listed->second : title.GetChapterCaption());
          putRow.Bind(1, f.path).Bind(2, titleId).Bind(3, name).Bind(4, k).Bind(5, chapterName);
          putRow.BindBlob(6, EncodePoints(text.points)).Run();
          putBody.Bind(1, text.text).Run();
        }
        title.Clear();
      }
      if (!error.empty()) removeRows(f.path);  // nothing half-indexed stays
      putTitle.Bind(1, f.path).Bind(2, static_cast<int64_t>(f.size)).Bind(3, f.changeTime).Bind(4, titleId);
      putTitle.Bind(5, name).Bind(6, error.empty() ? 0 : 1).Bind(7, error).Run();
      Exec("COMMIT");
    } catch (...) {
      sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
      throw;
    }
    if (error.empty()) {
      ++summary.indexed;
    } else {
      ++summary.failed;
      summary.failures.push_back(platform::NamedOnce(f.path, error));
    }
    if (progress) progress(static_cast<int>(i + 1), summary.titles);
  }

  for (const auto& [file, k] : known) {
    if (k.seen) continue;
    Exec("BEGIN IMMEDIATE");  // waits for another writer, never reads a stale snapshot first
    try {
      removeRows(file);
      deleteTitle.Bind(1, file).Run();
      Exec("COMMIT");
    } catch (...) {
      sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
      throw;
    }
    ++summary.removed;
  }
  return summary;
}

bool SearchIndex::UpdateNotes(NotesContext& notes) {
  struct Note {
    SearchKind kind;
    std::u16string title, chapterName, text;
    int chapter;
    int64_t position;
    uint32_t id;
  };
  std::vector<Note> found;
  const auto complete = [&] {
    const uint32_t last = notes.Store().GetLastError();
    return last == 0 || last == platform::kErrorFileNotFound || last == platform::kErrorNoMoreItems;
  };
  if (CAnnotationRec::OpenDb(notes)) {
    CAnnotationRec rec(notes);
    for (bool ok = rec.SeekFirst(); ok; ok = rec.SeekNext()) {
      if (!rec.IsDamaged()) found.push_back({SearchKind::kAnnotation, rec.titleName, u"", rec.text, rec.chapter, rec.position, rec.oid});
    }
    const bool whole = complete();
    CAnnotationRec::CloseDb(notes);
    if (!whole) return false;
  }
  if (CBookmarkRec::OpenDb(notes)) {
    CBookmarkRec rec(notes);
    for (bool ok = rec.SeekFirst(); ok; ok = rec.SeekNext()) {
      std::u16string text = rec.description;
      if (!rec.note.empty()) text += u"\n" + rec.note;
      found.push_back({SearchKind::kBookmark, rec.titleName, rec.chapterName, text, rec.chapter, rec.position, rec.oid});
    }
    const bool whole = complete();
    CBookmarkRec::CloseDb(notes);
    if (!whole) return false;
  }
  tally_->ForgetLengths();
  Exec("BEGIN IMMEDIATE");  // waits for another writer, never reads a stale snapshot first
  try {
    Exec("DELETE FROM passages WHERE rowid IN (SELECT id FROM rows WHERE kind > 0); DELETE FROM rows WHERE kind > 0;");
    // A note without a chapter name (an annotation's) is named by its
    // chapter's row in the index, when its title is indexed.
    Statement putRow(db_, "INSERT INTO rows(kind, file, title_id, title, chapter, chapter_name, note_id, position, points)"
                          " VALUES(?1, coalesce((SELECT file FROM titles WHERE name = ?2 AND failed = 0), ''),"
                          " coalesce((SELECT title_id FROM titles WHERE name = ?2 AND failed = 0), 0),"
                          " ?2, ?3, coalesce(nullif(?4, ''), (SELECT chapter_name FROM rows WHERE kind = 0 AND"
                          " chapter = ?3 AND file = (SELECT file FROM titles WHERE name = ?2 AND failed = 0) LIMIT 1),"
                          " ''), ?5, ?6, NULL)");
    Statement putBody(db_, "INSERT INTO passages(rowid, body) VALUES(last_insert_rowid(), ?1)");
    for (const Note& n : found) {
      putRow.Bind(1, static_cast<int64_t>(n.kind)).Bind(2, platform::Utf16ToUtf8(n.title)).Bind(3, n.chapter);
      putRow.Bind(4, platform::Utf16ToUtf8(n.chapterName)).Bind(5, n.id).Bind(6, n.position).Run();
      putBody.Bind(1, platform::Utf16ToUtf8(n.text)).Run();
    }
    Exec("COMMIT");
  } catch (...) {
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    throw;
  }
  return true;
}

std::vector<SearchHit> SearchIndex::Search(const std::string& query, const SearchOptions& options,
                                           IAnnotationSource* annotations) {
  const std::string match = TranslateSearchQuery(query);
  // The page first, by rank alone; the snippets and the hit's place only
  // for the rows on it (computing them for every match would read every
  // matching chapter whole).
  std::string sql =
      "SELECT h.id, h.score, r.kind, r.title, r.title_id, r.file, r.chapter, r.chapter_name, r.note_id, r.position,"
      " r.points FROM (SELECT rowid AS id, fast_bm25(passages, ?5) AS score FROM passages WHERE passages MATCH ?1";
  if (options.titleId) sql += " AND rowid IN (SELECT id FROM rows WHERE title_id = ?2)";
  if (options.notesOnly) sql += " AND rowid IN (SELECT id FROM rows WHERE kind > 0)";
  std::string folder = options.folder;
  if (!folder.empty() && folder.back() != '\\') folder += '\\';
  if (!folder.empty()) {
    sql += " AND rowid IN (SELECT id FROM rows WHERE lower(substr(file, 1, length(?4))) = lower(?4)"
           " AND instr(substr(file, length(?4) + 1), '\\') = 0)";
  }
  sql += " ORDER BY score, id LIMIT ?3) AS h JOIN rows AS r ON r.id = h.id ORDER BY h.score, h.id";
  Statement s(db_, sql.c_str());
  s.Bind(1, match).Bind(3, std::max(0, options.limit));
  if (options.titleId) s.Bind(2, static_cast<int64_t>(*options.titleId));
  if (!folder.empty()) s.Bind(4, folder);
  // Every row that matches is ranked: a query of one phrase gets its IDF
  // from their count (index_functions.h).
  const bool everyRow = !options.titleId && !options.notesOnly && folder.empty();
  s.Bind(5, everyRow ? 1 : 0);
  // The pages of the query's word lists stay in the connection's own
  // cache from query to query, up to 32 MB, instead of being read again
  // from the file (a connection that only indexes keeps SQLite's 2 MB).
  Exec("PRAGMA cache_size = -32768");
  // Another connection's commit since the last query may have changed
  // any row (the connection's own changes go through Update and
  // UpdateNotes, which forget the lengths themselves).
  {
    Statement version(db_, "PRAGMA data_version");
    const int64_t now = version.Step() ? version.Int(0) : -1;
    if (now != tally_->dataVersion || now < 0) tally_->ForgetLengths();
    tally_->dataVersion = now;
  }
  tally_->StartQuery();
  Statement shown(db_,
                  "SELECT hit_marks(passages)"
                  " FROM passages WHERE passages MATCH ?1 AND rowid = ?2");
  std::vector<SearchHit> hits;
  std::vector<AnnotationMark> marks;
  // The translation quotes everything the index could misread; should it
  // still refuse the expression, the user hears of the query.
  auto step = [&](Statement& st) {
    try {
      return st.Step();
    } catch (const SearchIndexError&) {
      if (std::string(sqlite3_errmsg(db_)).find("fts5") != std::string::npos) {
        throw SearchQueryError("the query cannot be understood");
      }
      throw;
    }
  };
  while (step(s)) {
    SearchHit h;
    h.rank = s.Real(1);
    h.kind = static_cast<SearchKind>(s.Int(2));
    h.title = s.Text(3);
    h.titleId = static_cast<uint32_t>(s.Int(4));
    h.file = s.Text(5);
    h.chapter = static_cast<int>(s.Int(6));
    h.chapterName = s.Text(7);
    h.noteId = static_cast<uint32_t>(s.Int(8));
    std::string marked;
    shown.Bind(1, match).Bind(2, s.Int(0));
    if (step(shown)) {
      marked = shown.Text(0);
      h.snippet = SnippetAround(marked);
    }
    shown.Reset();
    if (h.kind == SearchKind::kChapter) {
      const size_t at = marked.find(kHitOpen);
      const uint32_t offset = at == std::string::npos ? 0 : static_cast<uint32_t>(at);
      h.position = DisplayPositionOf(DecodePoints(s.Text(10)), offset);
      if (annotations && annotations->ReadChapterAnnotations(platform::Utf8ToUtf16(h.title),
                                                             static_cast<uint16_t>(h.chapter), marks)) {
        // Each annotation before the hit put its marker in front of it.
        const uint32_t plain = h.position;
        for (const AnnotationMark& m : marks) h.position += m.storedPosition <= static_cast<int32_t>(plain);
      }
    } else {
      h.position = static_cast<uint32_t>(std::max<int64_t>(0, s.Int(9)));
    }
    hits.push_back(std::move(h));
  }
  if (tally_->idfLeftOut) {
    const double idf = PhraseIdf(tally_->tableRows, tally_->rankedRows);
    for (SearchHit& h : hits) h.rank *= idf;
  }
  return hits;
}

uint64_t SearchIndex::SizeInBytes() {
  Statement pages(db_, "SELECT page_count * page_size FROM pragma_page_count(), pragma_page_size()");
  return pages.Step() ? static_cast<uint64_t>(pages.Int(0)) : 0;
}

}  // namespace quorvel
