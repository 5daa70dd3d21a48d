// LibraryIndexer: the device's search index (search/search_index.h) kept in
// step with the library on a worker thread, while the user reads. The
// library is the titles of the title folders and the titles imported into
// the cache of imported titles (search/library_file_system.h).
//
// The worker owns the one connection to search.db (kept in memory on a
// device that cannot be written) and the device's notes of its own. Update
// asks it to bring the index up to date with the title folders (one
// transaction per title; searches run between titles, on what is indexed
// so far); UpdateNotes to take the annotations and bookmarks again. Asks
// that arrive while it works are gathered into one more run. Search runs a
// query there and hands the answer back on the user-interface thread; a
// newer query replaces one still waiting.
//
// What the worker reports (progress, titles skipped, why the index was
// rebuilt or cannot be made) comes over through queued, guarded calls and
// is kept in State; the listeners are told after each change. Destroying
// the indexer stops the worker between two titles and waits for it.
// Everything but the worker itself is user-interface thread only.
#pragma once

#include <QObject>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/registry.h"
#include "search/library_file_system.h"
#include "search/search_index.h"
#include "titles/annotation_source.h"

namespace quorvel {

// "Indexing 312 of 10,000 titles".
std::string IndexingProgressText(int done, int total);

class LibraryIndexer : public QObject {
 public:
  struct State {
    bool indexing = false;  // an update is running or waiting
    int done = 0;           // titles looked at by the running update
    int total = 0;
    int runs = 0;             // updates finished since the start
    std::string problem;      // why there is no index ("" while there is one)
    std::vector<std::string> notices;  // rebuilds, skipped titles: each once, in order
  };
  using SearchDone = std::function<void(const std::vector<SearchHit>& hits, const std::string& error)>;

  // deviceRoot: the device folder; inMemory: it cannot be written;
  // importedFolder: the host folder of the imported titles ("" for none).
  LibraryIndexer(std::string deviceRoot, bool inMemory, std::string importedFolder = {}, QObject* parent = nullptr);
  ~LibraryIndexer() override;
  LibraryIndexer(const LibraryIndexer&) = delete;
  LibraryIndexer& operator=(const LibraryIndexer&) = delete;

  // Brings the index in step with the titles of these device folders and
  // the imported titles.
  void Update(std::vector<std::string> folders);
  // Takes the device's annotations and bookmarks again.
  void UpdateNotes();
  // Runs query; done is called on this thread with the hits, or with the
  // error's text (a query that cannot be understood, no index) and none.
  // done is dropped, never called, when a newer query replaces this one.
  void Search(std::string query, SearchOptions options, SearchDone done);

  const State& Current() const { return state_; }
  // listener is called after each change of State; the id removes it.
  int AddListener(std::function<void()> listener);
  void RemoveListener(int id);

 private:
  struct Stopped {};
  struct PendingSearch {
    std::string query;
    SearchOptions options;
    SearchDone done;
  };
  void Run() noexcept;
  void Work();
  // Between two titles of an update: throws Stopped when asked to stop,
  // else serves a waiting search.
  void BetweenTitles(SearchIndex* index, const std::string& problem);
  // Runs the waiting search, if any, and posts its answer; problem is the
  // answer without an index.
  void ServeSearch(SearchIndex* index, const std::string& problem);
  int askedUpdatesShown();
  // Runs fn on the user-interface thread, guarded.
  void Post(std::function<void()> fn);
  void Changed();
  void Notice(const std::string& text);

  const std::string root_;
  const bool inMemory_;
  const std::string importedFolder_;

  std::mutex mutex_;
  std::condition_variable wake_;
  bool stop_ = false;
  std::optional<std::vector<std::string>> folders_;  // an update asked for
  bool notes_ = false;                               // a notes update asked for
  std::optional<PendingSearch> search_;
  int askedUpdates_ = 0;  // updates asked for; under mutex_

  // The worker's own.
  IAnnotationSource* annotations_ = nullptr;
  std::atomic<int> progressDone_{0};
  std::atomic<int> progressTotal_{0};
  std::atomic<bool> progressPosted_{false};  // a progress report is on its way

  State state_;
  int finishedUpdates_ = 0;
  std::set<std::string> noticed_;
  std::map<int, std::function<void()>> listeners_;
  int nextListener_ = 1;
  std::thread worker_;
};

}  // namespace quorvel
