// SearchIndex: the full-text index of a device's library, search.db in the
// device folder beside system.db.
//
// One row per chapter of every title of the title folders (the text as the
// reader shows it, codes removed, through search_text.h) and one per
// annotation and bookmark of the device. It is a cache: a file that is
// damaged, not a database, not this index (or of another version), or a
// link is removed and built again, with a message; deleting it loses
// nothing. The index never opens a link, so it never writes outside the
// device folder. A device that cannot be written keeps its index in memory.
//
// Update brings it in step with the library: each title file is compared
// by path and stamp (size, change time) with what the index holds, which
// keeps each title's ID and name; a file whose stamp is the one indexed is
// not opened. Only new and changed titles are decoded and indexed, one
// transaction per title; titles that are gone are removed. A title that fails to decode is
// skipped and counted, its old rows removed. Search runs the user's query
// (search_query.h), ranked by BM25.
//
// One connection per object: a worker thread makes its own. Errors of the
// database throw SearchIndexError with a plain text; a query the user
// typed wrongly throws SearchQueryError.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "notes/notes_context.h"
#include "platform/files.h"
#include "titles/annotation_source.h"

struct sqlite3;

namespace quorvel {

struct RankTally;

class SearchIndexError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// What Update did.
struct IndexSummary {
  int titles = 0;     // title files found in the title folders
  int indexed = 0;    // new or changed, decoded and indexed now
  int removed = 0;    // gone from the library, taken out of the index
  int unchanged = 0;  // found as the index holds them
  int failed = 0;     // could not be read or decoded; skipped
  std::vector<std::string> failures;  // "PATH: why", one per failed title
};

// One title file of the library as the folder listing shows it.
struct LibraryFile {
  std::string path;  // device path
  uint64_t size = 0;
  int64_t changeTime = 0;  // the file's stamp (platform::FileStamp)
};

// The title files (IsTitleFilePath) of the given device folders, in
// folder order, with their stamps; folders that cannot be listed give none.
std::vector<LibraryFile> ListLibraryFiles(platform::IFileSystem& fs, const std::vector<std::string>& folders);

enum class SearchKind { kChapter = 0, kAnnotation = 1, kBookmark = 2 };

struct SearchOptions {
  std::optional<uint32_t> titleId;  // only this title
  bool notesOnly = false;           // only annotations and bookmarks
  // Only the titles of this device folder ("\\My Documents", a final "\\"
  // or not; ASCII letters in either case), not of its subfolders, and the
  // notes of those titles; empty for all.
  std::string folder;
  int limit = 20;                   // at most this many results
};

struct SearchHit {
  SearchKind kind = SearchKind::kChapter;
  std::string title;        // the title's name (UTF-8)
  uint32_t titleId = 0;     // 0 for a note whose title the index does not hold
  std::string file;         // device path of the title file ("" as titleId)
  int chapter = 0;          // chapter index
  std::string chapterName;  // UTF-8
  uint32_t position = 0;    // display position of the hit (chapters: markers counted as annotations gives them)
  std::string snippet;      // about 20 words, the hit in [ and ]
  double rank = 0;          // BM25, lower is better
  uint32_t noteId = 0;      // annotations and bookmarks: the record identifier
};

class SearchIndex {
 public:
  // Opens deviceRoot/search.db (":memory:" when inMemory), building it
  // anew when it cannot be used; each reason it was rebuilt is appended to
  // messages. Throws SearchIndexError when no index can be made there (a
  // folder in its place, a disk that refuses the file).
  SearchIndex(const std::string& deviceRoot, bool inMemory, std::vector<std::string>* messages = nullptr);
  ~SearchIndex();
  SearchIndex(const SearchIndex&) = delete;
  SearchIndex& operator=(const SearchIndex&) = delete;

  // Called after each title with (done, total) while Update runs.
  using Progress = std::function<void(int done, int total)>;

  // Brings the chapters of the files in step (see above). fs reads the
  // titles; files is ListLibraryFiles' answer.
  IndexSummary Update(platform::IFileSystem& fs, const std::vector<LibraryFile>& files, const Progress& progress = {});
  // Replaces the notes rows with the device's annotations and bookmarks.
  // Returns false when they cannot be read (the rows stay as they were).
  bool UpdateNotes(NotesContext& notes);

  // The hits of a user's query, best first. annotations, when given, moves
  // chapter positions past the markers the reader inserts. Throws
  // SearchQueryError for a query that cannot be understood.
  std::vector<SearchHit> Search(const std::string& query, const SearchOptions& options,
                                IAnnotationSource* annotations = nullptr);

  // Bytes the index takes (pages times page size).
  uint64_t SizeInBytes();
  const std::string& Path() const { return path_; }

 private:
  void OpenOrRebuild(std::vector<std::string>* messages);
  bool TryOpen(std::string& why);
  bool Prepared();  // the connection's own functions made known
  void CreateSchema();  // inside the caller's write transaction
  void Close();
  void Exec(const char* sql);

  std::string path_;
  bool inMemory_;
  sqlite3* db_ = nullptr;
  std::unique_ptr<RankTally> tally_;  // what the ranking function counted
};

}  // namespace quorvel
