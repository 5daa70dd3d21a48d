/*
 * Keeps the list's name, scroll position and selection on the user-interface thread and gives slow
 * reading to two workers. Repaint copies the state into a PaintJob, from which PaintPage draws a
 * page and posts it. StartFind likewise hands copies to SearchPrefix, whose posted result returns
 * through ApplyFound. Because the workers use copies, scrolling and selecting need no lock. The
 * search number ties a posted result to the search it came from.
 */
#include "navigator/index_list_model.h"

#include <algorithm>
#include <new>
#include <shared_mutex>

#include "navigator/index_prefix_search.h"
#include "titles/title.h"
#include "titles/title_error.h"
#include "titles/title_failure.h"

namespace quorvel {
namespace {

// Reads entry names of one list through one file of its own, holding the
// favourites file lock shared while reading the favourites list. A file
// that cannot be opened, or an entry that cannot be read, gives none.
class ListEntryReader {
 public:
  ListEntryReader(CTitle& title, const std::u16string& list, bool favorites) : title_(title), list_(list) {
    if (favorites) shared_ = std::shared_lock(title.GetFavoritesFileLock());
    try {
      file_ = title.FileSystem().OpenRead(title.GetListFilePath(list));
    } catch (const platform::FileError&) {
    } catch (const std::bad_alloc&) {
    }
  }
  ~ListEntryReader() {
    if (!file_) return;
    // An exception must not leave a destructor, so a failed close is swallowed.
    try {
      file_->Close();
    } catch (const platform::FileError&) {
    }
  }
  std::optional<std::u16string> Name(int64_t i) {
    if (!file_) return std::nullopt;
    try {
      IndexEntry entry;
      if (!title_.GetIndexLists().ReadIndexEntry(title_.FileSystem(), list_, i, file_.get(), false, entry)) {
        return std::nullopt;
      }
      return std::move(entry.name);
    } catch (const platform::FileError&) {
    } catch (const TitleFormatError&) {
    } catch (const std::bad_alloc&) {
    }
    return std::nullopt;
  }

 private:
  CTitle& title_;
  std::u16string list_;
  // Declared before file_ so that it is destroyed after it: the lock is released only when the
  // file is gone.
  std::shared_lock<FavoritesFileLock> shared_;
  std::unique_ptr<platform::IFile> file_;
};

}  // namespace

struct IndexListModel::PaintJob {
  std::u16string list;
  bool favorites = false;
  int64_t top = 0;
  int64_t last = -1;
  int64_t selected = -1;
  int width = 0;
  int height = 0;
};

IndexListModel::IndexListModel(CTitle& title, IIndexListWindow& window, IndexListLook look)
    : title_(title), window_(window), look_(std::move(look)) {
  // VisibleLines, MoveSelection and TapAt divide by the line height.
  if (look_.lineHeight <= 0) look_.lineHeight = 1;
}

IndexListModel::~IndexListModel() { StopWorkers(); }

void IndexListModel::StopWorkers() {
  find_.Stop();
  paint_.Stop();
}

void IndexListModel::LoadList(const std::u16string& name, bool favorites) {
  StopWorkers();
  name_ = name;
  favorites_ = favorites;
  // An empty list, or a negative count, gives -1; five entries give 4.
  last_ = std::max<int64_t>(title_.GetListEntryCount(name), 0) - 1;
  top_ = 0;
  selected_ = -1;
  // Stopping the find worker does not recall a result it has already posted. The new number makes
  // ApplyFound ignore such a result for the old list.
  ++search_;
  Repaint();
}

void IndexListModel::Resize(int width, int height) {
  width_ = std::max(width, 0);
  height_ = std::max(height, 0);
  Repaint();
}

int IndexListModel::VisibleLines() const {
  // A height of 100 with 14-pixel lines gives 7 full lines and a part line, so 8.
  return height_ / look_.lineHeight + (height_ % look_.lineHeight != 0 ? 1 : 0);
}

void IndexListModel::ScrollTo(int64_t top) {
  top_ = std::clamp<int64_t>(top, 0, std::max<int64_t>(last_, 0));
  Repaint();
}

void IndexListModel::Select(int64_t index) {
  if (index < 0 || index > last_) return;
  selected_ = index;
  Repaint();
}

void IndexListModel::MoveSelection(int64_t delta) {
  if (last_ < 0) return;
  // With nothing selected, moving down starts at the top line and moving up near the bottom of the
  // page. At 8 visible lines, one of them partial, top + 6 is the last complete line.
  selected_ = selected_ < 0 ? (delta > 0 ? top_ : top_ + std::max(VisibleLines() - 2, 0))
                            : std::clamp<int64_t>(selected_ + delta, 0, last_);
  // Needed for the case without a selection, where a short list may end before the computed line.
  selected_ = std::clamp<int64_t>(selected_, 0, last_);
  // Counts complete lines only, so the selection is not left on a cut-off line. With 7 of them and
  // top 0, selecting entry 7 moves the top to 1.
  const int64_t full = std::max(height_ / look_.lineHeight, 1);
  if (selected_ < top_) top_ = selected_;
  if (selected_ >= top_ + full) top_ = selected_ - full + 1;
  Repaint();
}

IndexListModel::Tap IndexListModel::TapAt(int x, int y) {
  if (y < 0) return Tap::kNothing;
  // A tap below the last entry leaves the selection past last_. Nothing is then highlighted, and
  // ReadSelected gives none.
  selected_ = top_ + y / look_.lineHeight;
  Repaint();
  if (favorites_ && x >= width_ - kFavoriteIconTapWidth) return selected_ <= last_ ? Tap::kRemoveFavorite : Tap::kNothing;
  return Tap::kOpen;
}

std::optional<IndexEntry> IndexListModel::ReadSelected() {
  if (selected_ < 0 || selected_ > last_) return std::nullopt;
  IndexEntry entry;
  std::shared_lock<FavoritesFileLock> shared;
  // Held until the function returns, so it covers the whole read; for other lists it stays empty.
  if (favorites_) shared = std::shared_lock(title_.GetFavoritesFileLock());
  if (!title_.ReadIndexEntry(name_, selected_, nullptr, true, entry)) throw TitleReadFailure(title_.LastError());
  return entry;
}

void IndexListModel::Repaint() {
  PaintJob job{name_, favorites_, top_, last_, selected_, width_, height_};
  if (job.width <= 0 || job.height <= 0) {
    paint_.Stop();
    return;
  }
  paint_.Start([this, job = std::move(job)] { PaintPage(job); });
}

void IndexListModel::PaintPage(const PaintJob& job) {
  std::unique_ptr<IIndexListPage> page;
  try {
    page = window_.NewPage(job.width, job.height);
  } catch (const std::bad_alloc&) {
  }
  // Without memory for a page nothing is posted, and the favourites lock is not taken either.
  if (!page) return;
  page->top = job.top;
  ListEntryReader reader(title_, job.list, job.favorites);
  const bool done = DrawIndexListPage(
      page->Dc(), look_, job.width, job.height, job.top, job.last, job.selected, job.favorites,
      [&](int64_t i) { return reader.Name(i); }, [&] { return paint_.StopRequested(); });
  // A page whose drawing was stopped is incomplete and is discarded.
  if (done) window_.PostPage(std::move(page));
}

void IndexListModel::StartFind(const std::u16string& text) {
  find_.Stop();
  // Counted up even for an empty text, so that a late result cannot undo the return to the top.
  const uint64_t search = ++search_;
  if (text.empty()) {
    selected_ = -1;
    ScrollTo(0);
    return;
  }
  find_.Start([this, search, text, list = name_, favorites = favorites_, count = last_ + 1] {
    SearchPrefix(search, list, text, favorites, count);
  });
}

void IndexListModel::SearchPrefix(uint64_t search, const std::u16string& list, const std::u16string& text,
                                  bool favorites, int64_t count) {
  ListEntryReader reader(title_, list, favorites);
  const std::optional<int64_t> found =
      FindIndexPrefix(count, text, favorites, [&](int64_t i) { return reader.Name(i); },
                      [&] { return find_.StopRequested(); });
  // When nothing matches, nothing is posted, and the scroll position and selection stay as they
  // were.
  if (found) window_.PostFound(search, *found);
}

void IndexListModel::ApplyFound(uint64_t search, int64_t index) {
  if (search != search_ || index < 0 || index > last_) return;
  // Set before ScrollTo, whose repaint copies the selection into its job.
  selected_ = index;
  ScrollTo(index);
}

}  // namespace quorvel
