// What the navigator's list control (CIndexListCtrl) shows and does,
// without the widget: one index list of the open title read on demand, its
// scroll position and selection, and its two workers.
//
// The paint worker reads the visible entries through a file of its own and
// draws them on an off-screen page that the window asks for (NewPage) and
// is handed when complete (PostPage); the window shows the newest page on
// its own thread. The find worker binary-searches the list for a prefix
// (navigator/index_prefix_search.h) and posts the entry to put at the top
// (PostFound); the window hands that back to ApplyFound on its thread,
// which scrolls unless a newer search has started. Workers that read the
// favourites list hold the title's favourites file lock shared while their
// file is open. Both workers are stopped before the model is destroyed, and
// StopWorkers() stops them before anything rewrites a list file.
//
// Everything but the window's callbacks runs on the user-interface thread.
// An entry that cannot be read is drawn as an empty line and cannot be
// opened.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "navigator/index_list_page.h"
#include "navigator/list_worker.h"
#include "platform/graphics.h"
#include "titles/index_list.h"

namespace quorvel {

class CTitle;

// A page the paint worker draws on: one of the window's off-screen images.
class IIndexListPage {
 public:
  virtual ~IIndexListPage() = default;
  // A context drawing on the page, for the thread that drew it only.
  virtual platform::IDeviceContext& Dc() = 0;
  int64_t top = 0;  // the entry on its first line
};

class IIndexListWindow {
 public:
  virtual ~IIndexListWindow() = default;
  // Any worker thread: a new page of width x height pixels.
  virtual std::unique_ptr<IIndexListPage> NewPage(int width, int height) = 0;
  // Paint worker: a finished page, to be shown from the window's thread.
  virtual void PostPage(std::unique_ptr<IIndexListPage> page) = 0;
  // Find worker: search number `search` found `index`; the window calls
  // ApplyFound(search, index) on its own thread.
  virtual void PostFound(uint64_t search, int64_t index) = 0;
};

class IndexListModel {
 public:
  // title and window must outlive the model.
  IndexListModel(CTitle& title, IIndexListWindow& window, IndexListLook look);
  ~IndexListModel();
  IndexListModel(const IndexListModel&) = delete;
  IndexListModel& operator=(const IndexListModel&) = delete;

  // Shows a list: the top and the selection go back to the start (nothing
  // selected). A name the title does not have gives an empty list.
  void LoadList(const std::u16string& name, bool favorites);
  // The client area's size; repaints.
  void Resize(int width, int height);

  const std::u16string& ListName() const { return name_; }
  bool IsFavorites() const { return favorites_; }
  int64_t LastIndex() const { return last_; }
  int64_t Top() const { return top_; }
  int64_t Selected() const { return selected_; }
  // Client height / line height, plus one for a part line.
  int VisibleLines() const;
  const IndexListLook& Look() const { return look_; }

  // Scrolling (the scroll bar's requests); each repaints.
  void LineUp() { ScrollTo(top_ - 1); }
  void LineDown() { ScrollTo(top_ + 1); }
  void PageUp() { ScrollTo(top_ - (VisibleLines() - 1)); }
  void PageDown() { ScrollTo(top_ + (VisibleLines() - 1)); }
  void ScrollTo(int64_t top);  // clamped to 0 ... last index
  // Moves the selection by delta (keys), keeping it on screen.
  void MoveSelection(int64_t delta);
  void Select(int64_t index);

  enum class Tap { kNothing, kOpen, kRemoveFavorite };
  // A tap at (x, y) of the client area selects the line under it; on the
  // favourites list's icon it asks for the entry's removal, anywhere else
  // it opens the entry.
  Tap TapAt(int x, int y);

  // Starts a prefix search for text; the entry it reaches becomes the top
  // line and the selection. An empty text scrolls to the top and selects
  // nothing.
  void StartFind(const std::u16string& text);
  // The number of the newest search (what PostFound names).
  uint64_t CurrentSearch() const { return search_; }
  // From the window: the result of search `search`.
  void ApplyFound(uint64_t search, int64_t index);

  // Starts painting the current page (stopping a paint under way).
  void Repaint();
  // Stops both workers and waits for them.
  void StopWorkers();
  // For tests: whether a worker is running.
  bool WorkersIdle() const { return paint_.State() == kWorkerIdle && find_.State() == kWorkerIdle; }

  // The selected entry with its target, none when nothing is selected.
  // Throws TitleReadFailure (titles/title_failure.h) with the reason when
  // the entry cannot be read.
  std::optional<IndexEntry> ReadSelected();

 private:
  struct PaintJob;
  void PaintPage(const PaintJob& job);
  void SearchPrefix(uint64_t search, const std::u16string& list, const std::u16string& text, bool favorites,
                    int64_t count);

  CTitle& title_;
  IIndexListWindow& window_;
  IndexListLook look_;
  std::u16string name_;
  bool favorites_ = false;
  int64_t last_ = -1;
  int64_t top_ = 0;
  int64_t selected_ = -1;
  int width_ = 0;
  int height_ = 0;
  uint64_t search_ = 0;

  std::mutex lock_;  // the workers' state words
  ListWorker paint_{lock_};
  ListWorker find_{lock_};
};

}  // namespace quorvel
