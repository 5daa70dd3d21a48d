/*
 * Runs one worker thread that sleeps on wake_ until the user-interface thread leaves it a request
 * in folders_, notes_ or search_, all under mutex_. Work opens the index and then serves these
 * requests in a loop; during a long update BetweenTitles lets a search or a stop in. Results go
 * back through Post as closures queued on the user-interface thread, so state_, noticed_ and
 * listeners_ are touched there only and need no lock. Qt delivers these closures in the order they
 * were posted, which keeps an update's last progress report ahead of its final one.
 */
#include "search/qt/library_indexer.h"

#include <sys/stat.h>

#include <QMetaObject>
#include <atomic>
#include <memory>
#include <new>

#include "notes/annotation_db_source.h"
#include "notes/device_notes.h"
#include "platform/device_file_system.h"
#include "platform/failure_report.h"
#include "platform/qt/entry_guard.h"
#include "search/library_file_system.h"
#include "search/search_query.h"

namespace quorvel {

std::string IndexingProgressText(int done, int total) {
  const auto grouped = [](int n) {
    std::string digits = std::to_string(n < 0 ? 0 : n);
    // Commas go in from the right, so the positions still to come do not shift: "1234567" gets one
    // at 4, then at 1, giving "1,234,567".
    for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3) digits.insert(static_cast<size_t>(at), ",");
    return digits;
  };
  return "Indexing " + grouped(done) + " of " + grouped(total) + (total == 1 ? " title" : " titles");
}

namespace {

constexpr const char* kInMemoryNotice =
    "The device cannot be written: the search index is kept in memory and made again at each start.";

// The file (device and inode) at path, links not followed; 0 when there is none.
uint64_t FileIdentity(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return 0;
  return (static_cast<uint64_t>(st.st_dev) << 40) ^ static_cast<uint64_t>(st.st_ino);
}

// The text of the exception being handled, for the user.
std::string CurrentFailureText() {
  // Rethrows the current exception to sort it by type, so this may be called only from inside a
  // catch block. bad_alloc stands before std::exception, its base, which would otherwise take it.
  try {
    throw;
  } catch (const std::bad_alloc&) {
    return platform::kOutOfMemoryText;
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return platform::kUnexpectedFailureText;
  }
}

}  // namespace

LibraryIndexer::LibraryIndexer(std::string deviceRoot, bool inMemory, std::string importedFolder, QObject* parent)
    : QObject(parent), root_(std::move(deviceRoot)), inMemory_(inMemory), importedFolder_(std::move(importedFolder)) {
  // Started in the body, when every member is built, since Run uses the mutex and the requests at
  // once.
  worker_ = std::thread([this] { Run(); });
}

LibraryIndexer::~LibraryIndexer() {
  {
    std::lock_guard lock(mutex_);
    // Set under the mutex so that the worker cannot miss it between testing its condition and
    // going to sleep. An update under way sees it at the next BetweenTitles.
    stop_ = true;
  }
  wake_.notify_all();
  worker_.join();
}

void LibraryIndexer::Update(std::vector<std::string> folders) {
  {
    std::lock_guard lock(mutex_);
    // A newer folder list replaces one not yet taken, so several requests become one run;
    // askedUpdates_ still counts each of them.
    folders_ = std::move(folders);
    ++askedUpdates_;
  }
  wake_.notify_all();
  state_.indexing = true;
  Changed();
}

void LibraryIndexer::UpdateNotes() {
  {
    std::lock_guard lock(mutex_);
    notes_ = true;
  }
  wake_.notify_all();
}

void LibraryIndexer::Search(std::string query, SearchOptions options, SearchDone done) {
  // Declared outside the locked block so that the old callback, and whatever it holds, is
  // destroyed with the mutex free. A destructor calling back into this object under the lock would
  // deadlock.
  std::optional<PendingSearch> replaced;
  {
    std::lock_guard lock(mutex_);
    replaced = std::move(search_);
    search_ = PendingSearch{std::move(query), std::move(options), std::move(done)};
  }
  wake_.notify_all();
}  // the replaced query's callback goes here, on this thread

int LibraryIndexer::AddListener(std::function<void()> listener) {
  listeners_[nextListener_] = std::move(listener);
  return nextListener_++;
}

void LibraryIndexer::RemoveListener(int id) { listeners_.erase(id); }

void LibraryIndexer::Changed() {
  // A listener may remove itself (or another) while it is told.
  std::vector<int> ids;
  // The ids are copied first and each is looked up again before its call, so removals during the
  // round do no harm. A listener added meanwhile is first told at the next change.
  for (const auto& [id, listener] : listeners_) ids.push_back(id);
  for (int id : ids) {
    if (auto it = listeners_.find(id); it != listeners_.end()) {
      // A copy, because a listener that removes itself would otherwise destroy the function while
      // it runs.
      const std::function<void()> listener = it->second;
      listener();
    }
  }
}

void LibraryIndexer::Notice(const std::string& text) {
  // A text seen before is dropped without telling the listeners, so a title that fails in the same
  // way at every update is reported once.
  if (!noticed_.insert(text).second) return;
  state_.notices.push_back(text);
  Changed();
}

void LibraryIndexer::Post(std::function<void()> fn) {
  QMetaObject::invokeMethod(this, platform::Guarded(std::move(fn)), Qt::QueuedConnection);
}

void LibraryIndexer::Run() noexcept {
  try {
    Work();
  } catch (const Stopped&) {
  } catch (...) {
    // Whatever ends the worker is told; searches get no answer then.
    std::string text = "The search index stopped: " + CurrentFailureText();
    try {
      Post([this, text] {
        state_.problem = text;
        state_.indexing = false;
        Changed();
      });
    } catch (...) {
    }
  }
}

// A failure to open the index or the notes does not end the worker: the loop goes on with a null
// index or null notes, and searches are answered with problem.
void LibraryIndexer::Work() {
  std::unique_ptr<SearchIndex> index;
  std::vector<std::string> messages;
  std::string problem;
  try {
    index = std::make_unique<SearchIndex>(root_, inMemory_, &messages);
  } catch (const SearchIndexError& e) {
    problem = std::string("Search All Titles cannot index this device: ") + e.what();
  }
  // Remembers which file was opened, so that a later update can tell when another one, or none, is
  // at that path.
  uint64_t opened = index && !inMemory_ ? FileIdentity(index->Path()) : 0;
  if (inMemory_) messages.insert(messages.begin(), kInMemoryNotice);
  Post([this, messages, problem] {
    state_.problem = problem;
    for (const std::string& m : messages) Notice(m);
    Changed();
  });
  // fs keeps a reference to *device, so device is declared first and destroyed after it.
  std::unique_ptr<platform::DeviceFileSystem> device;
  std::unique_ptr<LibraryFileSystem> fs;
  std::unique_ptr<DeviceNotes> notes;
  std::unique_ptr<AnnotationDbSource> annotations;
  try {
    device = std::make_unique<platform::DeviceFileSystem>(root_ + "/files");
    fs = std::make_unique<LibraryFileSystem>(*device, importedFolder_);
    notes = std::make_unique<DeviceNotes>(root_, NotesProgram::kReader);
    annotations = std::make_unique<AnnotationDbSource>(notes->Context());
  } catch (const std::bad_alloc&) {
    throw;
  } catch (const std::exception& e) {
    // The order of construction tells what failed: without fs no title can be read and the index
    // is given up below; with fs set, only the notes are affected.
    if (!fs) problem = std::string("Search All Titles cannot read this device: ") + e.what();
    Post([this, problem, text = std::string(e.what())] {
      if (!problem.empty()) state_.problem = problem;
      Notice("The notes cannot be searched: " + text);
    });
  }
  if (!fs) index.reset();
  annotations_ = annotations.get();

  for (;;) {
    std::unique_lock lock(mutex_);
    wake_.wait(lock, [this] { return stop_ || folders_ || notes_ || search_; });
    if (stop_) return;
    // Notes asked for first (they are quick; a query after them finds
    // them), then a query, then an update of the titles.
    if (search_ && !notes_) {
      // ServeSearch locks mutex_ itself, and the mutex is not recursive.
      lock.unlock();
      ServeSearch(index.get(), problem);
      continue;
    }
    if (folders_ && !notes_) {
      const std::vector<std::string> folders = std::move(*folders_);
      // Moving the list out leaves the optional engaged; without the reset the loop would start
      // the same update again.
      folders_.reset();  // the update takes the notes at its end too
      // The number of requests this run covers, read under the same lock as the folders.
      const int asked = askedUpdates_;
      lock.unlock();
      IndexSummary summary;
      std::string failure;
      // search.db removed or replaced since it was opened (by the user, by
      // another program rebuilding it): what is indexed now goes into the
      // file that is there, not into one nobody can open again.
      if (index && !inMemory_ && FileIdentity(index->Path()) != opened) {
        const std::string path = index->Path();
        // The old connection is closed before the path is opened again; path was copied above
        // because it came from the index.
        index.reset();
        std::vector<std::string> again;
        try {
          index = std::make_unique<SearchIndex>(root_, inMemory_, &again);
          opened = FileIdentity(index->Path());
          again.insert(again.begin(), path + " was removed or replaced while the reader ran; it is opened again");
        } catch (const SearchIndexError& e) {
          again.push_back(std::string("Search All Titles cannot index this device: ") + e.what());
        }
        Post([this, again] {
          for (const std::string& m : again) Notice(m);
        });
      }
      if (index) {
        try {
          const std::vector<LibraryFile> files = fs->List(folders);
          summary = index->Update(*fs, files, [&](int done, int total) {
            progressDone_ = done;
            progressTotal_ = total;
            // At most one progress report is queued at a time. If titles 5, 6 and 7 pass before
            // the user-interface thread gets to it, it shows 7.
            if (!progressPosted_.exchange(true)) {
              Post([this] {
                // Cleared before the numbers are read, so that progress arriving after the read
                // posts a new report.
                progressPosted_ = false;
                state_.done = progressDone_;
                state_.total = progressTotal_;
                Changed();
              });
            }
            BetweenTitles(index.get(), problem);
          });
          if (notes && !index->UpdateNotes(notes->Context())) {
            failure = "The notes in " + notes->SystemDbPath() + " cannot be read: " + notes->LastErrorText();
          }
        } catch (const Stopped&) {
          // Passed on to Run, which ends the thread without reporting a problem.
          throw;
        } catch (const std::bad_alloc&) {
          failure = platform::kOutOfMemoryText;
        } catch (const std::exception& e) {
          failure = e.what();
        }
      }
      // Posted even when there was no index, since otherwise state_.indexing would stay true.
      Post([this, summary, failure, asked] {
        for (std::string f : summary.failures) {
          // "PATH: why", and why often names the path itself.
          const size_t sep = f.find(": ");
          // For "/a/b.pdb: /a/b.pdb is damaged", sep is 8 and the 8 characters from 10 on equal
          // the first 8, so the first 10 are cut and the path is left once.
          if (sep != std::string::npos && f.compare(sep + 2, sep, f, 0, sep) == 0) f.erase(0, sep + 2);
          Notice("Not indexed for search: " + f);
        }
        if (!failure.empty()) Notice("The search index could not be brought up to date: " + failure);
        state_.done = state_.total = summary.titles;
        ++state_.runs;
        finishedUpdates_ = asked;
        // Stays true while a later request waits: if run 1 ends after a second Update call, 1 < 2
        // holds until the next run has finished.
        state_.indexing = finishedUpdates_ < askedUpdatesShown();
        Changed();
      });
      continue;
    }
    // Only a notes request gets this far. The flag is cleared before the work, so a request made
    // during it causes another run.
    notes_ = false;
    lock.unlock();
    if (!index || !notes) continue;
    std::string failure;
    try {
      if (!index->UpdateNotes(notes->Context())) failure = notes->LastErrorText();
    } catch (const std::bad_alloc&) {
      failure = platform::kOutOfMemoryText;
    } catch (const std::exception& e) {
      failure = e.what();
    }
    if (!failure.empty()) Post([this, failure] { Notice("The notes could not be indexed for search: " + failure); });
  }
}

int LibraryIndexer::askedUpdatesShown() {
  std::lock_guard lock(mutex_);
  return askedUpdates_;
}

void LibraryIndexer::BetweenTitles(SearchIndex* index, const std::string& problem) {
  std::unique_lock lock(mutex_);
  // Thrown from inside the index's Update through its progress callback, as the way out of a long
  // run.
  if (stop_) throw Stopped{};
  if (!search_) return;
  lock.unlock();
  ServeSearch(index, problem);
}

void LibraryIndexer::ServeSearch(SearchIndex* index, const std::string& problem) {
  std::optional<PendingSearch> job;
  {
    std::lock_guard lock(mutex_);
    job = std::move(search_);
    // A moved-from optional still counts as engaged, so without the reset the worker would wake
    // again for an empty query.
    search_.reset();
  }
  if (!job) return;
  std::vector<SearchHit> hits;
  std::string error = problem;
  if (index) {
    try {
      hits = index->Search(job->query, job->options, annotations_);
    } catch (const std::bad_alloc&) {
      error = platform::kOutOfMemoryText;
    } catch (const std::exception& e) {
      error = e.what();  // a query that cannot be understood says so
    }
  } else if (error.empty()) {
    error = "There is no search index.";
  }
  // Copying a std::function copies what it holds; with the shared pointer, copies of the posted
  // closure all call the same callback.
  auto done = std::make_shared<SearchDone>(std::move(job->done));
  Post([done, hits = std::move(hits), error] { (*done)(hits, error); });
}

}  // namespace quorvel
