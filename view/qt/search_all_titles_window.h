// The Search All Titles window: a modeless window over the reader with the
// query box, a filter (all titles, the title being read, one title folder,
// notes only), the hits of the library's search index grouped by title
// (each title with its count, each hit with its chapter and a snippet, the
// hit highlighted) and a line for the index's progress and notices.
//
// The query runs a short pause after the user stops typing, on the
// indexer's worker (search/qt/library_indexer.h), and again when an update
// of the index has ended. Return in the query box, or activating a hit,
// opens it in the reader (view/reader/library_hit.h) and brings the reader
// to the front; Jump Back there returns to where the user was. Esc closes
// the window (it keeps its query for the next time).
//
// Object names for tests: "query", "filter", "results", "status",
// "progress", "notices".
#pragma once

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <QTreeWidget>
#include <QWidget>
#include <string>
#include <vector>

#include "search/qt/library_indexer.h"
#include "search/search_index.h"

namespace quorvel {
namespace reader {
class CMainFrame;
}

inline constexpr const char* kSearchAllTitlesCaption = "Search All Titles";
inline constexpr int kSearchPauseMs = 250;  // typing pause before the query runs
inline constexpr int kSearchAllTitlesLimit = 200;

class SearchAllTitlesWindow : public QWidget {
 public:
  // indexer and frame must outlive the window; readerWindow is the frame's
  // window (the parent; may be null).
  SearchAllTitlesWindow(LibraryIndexer& indexer, reader::CMainFrame& frame, QWidget* readerWindow);
  ~SearchAllTitlesWindow() override;

  // Shows and raises the window, the query box focused and selected, with
  // the filter's titles and folders as they are now.
  void Present(const std::vector<std::string>& folders);
  // The hits shown, best first.
  const std::vector<SearchHit>& Hits() const { return hits_; }
  // Runs the query now (the pause skipped).
  void RunQuery();
  // Opens the hit of the current row, else the first hit.
  void OpenCurrent();

 private:
  void PlaceOverReader();
  void FillFilter(const std::vector<std::string>& folders);
  SearchOptions Options() const;
  void Show(const std::vector<SearchHit>& hits, const std::string& error);
  void OpenHit(const SearchHit& hit);
  void ShowIndexState();

  struct Filter {
    std::optional<uint32_t> titleId;
    std::string folder;
    bool notesOnly = false;
  };

  LibraryIndexer& indexer_;
  reader::CMainFrame& frame_;
  QPointer<QWidget> readerWindow_;
  int listener_ = 0;
  int runsSeen_ = 0;
  int generation_ = 0;  // of the last query sent; older answers are dropped
  std::vector<Filter> filters_;
  std::vector<SearchHit> hits_;
  QLineEdit* query_;
  QComboBox* filter_;
  QTreeWidget* results_;
  QLabel* status_;
  QLabel* progress_;
  QLabel* notices_;
  QTimer pause_;
};

}  // namespace quorvel
