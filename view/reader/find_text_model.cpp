#include "view/reader/find_text_model.h"

#include <algorithm>
#include <new>

#include "titles/decode_chapter.h"
#include "view/reader/reader_view_hits.h"

#include "view/reader/main_frame.h"

namespace quorvel::reader {

FindTextModel::FindTextModel(CMainFrame& frame) : frame_(frame) {
  titleWatch_ = frame_.WatchTitleChanges([this] { TitleChanged(); });
}

void FindTextModel::TitleChanged() {
  // A walk under way sees the change itself and ends.
  if (searching_ || (status_.empty() && !prevEnabled_)) return;
  status_.clear();
  prevEnabled_ = false;
  if (window_ != nullptr) window_->Refresh();
}

void FindTextModel::Open(IFindTextWindow& window) {
  window_ = &window;
  const platform::Rect frame = window_->FrameRect();
  MoveInsideScreen(frame.right - window_->WindowRect().Width() - kFindTextRightInset, frame.top + kFindTextTopInset);
  window_->SetInputPanel(true);
  prevEnabled_ = false;
  window_->Refresh();
}

void FindTextModel::SetText(std::u16string text) {
  text_ = std::move(text);
  prevEnabled_ = false;
}

bool FindTextModel::Load(int titleIndex, int chapter, bool mark, bool record) {
  CTitle* title = frame_.CatalogueTitle(titleIndex);
  if (title == nullptr) return false;
  std::u16string titleName, chapterName;
  title->GetChapterNames(chapter, titleName, chapterName);
  return frame_.View().LoadChapter(titleIndex, chapter, title->GetName(), chapterName, mark, record);
}

bool FindTextModel::ChapterHolds(CTitle& title, int chapter, const std::u16string& text) {
  try {
    std::unique_ptr<CChapterContent> decoded = title.DecodeChapter(chapter, frame_.Lookup(), frame_.Annotations());
    if (!decoded) return true;  // the view's load tells the user
    return HoldsSearchText(*decoded, SearchPattern(text));
  } catch (const std::bad_alloc&) {
    return true;  // the view's load reports the shortage
  }
}

void FindTextModel::SetStatus(std::u16string status) {
  status_ = std::move(status);
  if (window_ != nullptr) window_->Refresh();
}

void FindTextModel::ShowCount(const CSearchResults& results) {
  const std::string count = std::to_string(results.Current() + 1) + " of " + std::to_string(results.Count());
  SetStatus(std::u16string(count.begin(), count.end()));
}

void FindTextModel::MoveInsideScreen(int left, int top) {
  const platform::Rect window = window_->WindowRect();
  const platform::Rect screen = window_->ScreenRect();
  left = std::max(screen.left, std::min(left, screen.right - window.Width()));
  top = std::max(screen.top, std::min(top, screen.bottom - window.Height()));
  window_->MoveTo(left, top);
}

void FindTextModel::ShowHit(CSearchHit hit, bool reload) {
  frame_.SetCurrentChapter(hit.chapter);
  if (reload) Load(hit.titleIndex, hit.chapter, true, false);
  frame_.View().ShowHit(hit.position);
  KeepOffLine(static_cast<long>(hit.position));
}

void FindTextModel::KeepOffLine(long position) {
  if (window_ == nullptr) return;
  const std::optional<platform::Rect> line = frame_.View().LineBandOnScreen(position);
  if (!line) return;
  const platform::Rect window = window_->WindowRect();
  if (!window.Intersects(*line)) return;
  const platform::Rect screen = window_->ScreenRect();
  // Below the line when there is room on the screen, else above it.
  const int below = line->bottom + kFindTextHitGap;
  const int above = line->top - kFindTextHitGap - window.Height();
  MoveInsideScreen(window.left, below + window.Height() <= screen.bottom || above < screen.top ? below : above);
}

std::shared_ptr<CSearchResults> FindTextModel::SearchOfShownTitle() {
  std::shared_ptr<CSearchResults> results = frame_.CurrentSearch();
  if (results == nullptr || results->Count() == 0 || results->Current() < 0) return results;
  // The frame drops the search when it opens a title; a hit of another
  // title still left means the same.
  const CSearchHit current = *results->GetHit(results->Current());
  if (current.titleIndex == frame_.TitleIndex()) return results;
  frame_.DiscardSearch();
  return nullptr;
}

void FindTextModel::ShowNotFound(unsigned icon) {
  frame_.Ui().MessageBox(kSearchTextNotFoundText, kReaderCaption, platform::kMbOk | icon);
}

bool FindTextModel::Walk(CSearchResults& results, int titleIndex, int first, int before, int& last) {
  last = -1;
  failed_ = false;
  for (int c = first;; ++c) {
    // Looked up again each time: the messages let run may rescan the catalogue.
    CTitle* title = frame_.CatalogueTitle(titleIndex);
    if (title == nullptr || c >= title->GetChapterCount()) return false;
    last = c;
    std::u16string titleName, chapterName;
    title->GetChapterNames(c, titleName, chapterName);
    SetStatus(chapterName);
    // Only the chapter that holds the next hit is laid out in the view (with
    // its hits marked and recorded); the others are decoded and searched.
    if (ChapterHolds(*title, c, results.SearchText())) {
      // A chapter that cannot be loaded has been reported by the load: the
      // search ends there, with no further message.
      if (!Load(titleIndex, c, true, true)) {
        failed_ = true;
        return false;
      }
      if (results.Count() > before) return true;
    }
    window_->PumpMessages();
    if (stop_ || frame_.CurrentSearch().get() != &results) return false;
  }
}

void FindTextModel::Next() {
  if (window_ == nullptr || searching_ || frame_.Title() == nullptr) return;
  window_->SetInputPanel(false);
  window_->Refresh();

  // Held here so that the hits stay alive while messages run, even when
  // another window drops the frame's search meanwhile.
  std::shared_ptr<CSearchResults> results = SearchOfShownTitle();
  searching_ = true;
  if (results == nullptr) {
    prevEnabled_ = false;
    results = frame_.StartSearch(text_);
    const int titleIndex = frame_.TitleIndex();
    const int startChapter = frame_.CurrentChapter();
    const CPositionRec start = frame_.View().CurrentPosition();
    const int first = range_ == FindRange::kFromStartOfBook ? 0 : startChapter;
    int last = -1;
    if (Walk(*results, titleIndex, first, 0, last)) {
      frame_.View().PushPosition(start);
      ShowHit(*results->GetHit(0), false);
      ShowCount(*results);
    } else if (frame_.TitleIndex() == titleIndex && (stop_ || frame_.CurrentSearch() == results) && last >= 0) {
      // Nothing found (or the walk was stopped): back to where it began. A
      // failed load left the view as it was, so it is not loaded again (the
      // same failure would be reported twice).
      if (!failed_) Load(titleIndex, startChapter, false, false);
      frame_.SetCurrentChapter(startChapter);
      frame_.View().GoToOffset(start.offset);
    }
  } else if (results->Current() + 1 < results->Count()) {
    ShowHit(*results->Next(), true);
    ShowCount(*results);
  } else if (results->Current() >= 0) {
    const CSearchHit hit = *results->GetHit(results->Current());
    int last = -1;
    if (Walk(*results, hit.titleIndex, hit.chapter + 1, results->Count(), last)) {
      ShowHit(*results->Next(), false);
      ShowCount(*results);
    } else if (frame_.CurrentSearch() == results) {
      if (!failed_) ShowNotFound(platform::kMbOk);
      ShowHit(hit, true);
      ShowCount(*results);
    }
  }
  searching_ = false;

  if (frame_.CurrentSearch() != results) {
    stop_ = true;  // another window ended the search
  } else if (results->Current() < 1) {
    if (results->Count() == 0) {
      if (!failed_) ShowNotFound(platform::kMbIconError);
      stop_ = true;
    }
  } else {
    prevEnabled_ = true;
  }
  window_->Refresh();
  if (stop_) Close();
}

void FindTextModel::Prev() {
  if (searching_) return;
  const std::shared_ptr<CSearchResults> results = SearchOfShownTitle();
  if (results == nullptr || results->Current() <= 0) {
    prevEnabled_ = false;  // the search of another title ended
    if (window_ != nullptr) window_->Refresh();
    return;
  }
  ShowHit(*results->Previous(), true);
  ShowCount(*results);
  if (results->Current() == 0) prevEnabled_ = false;
  if (window_ != nullptr) window_->Refresh();
}

void FindTextModel::Close() {
  if (searching_) {
    stop_ = true;
    return;
  }
  if (const std::shared_ptr<CSearchResults> results = frame_.CurrentSearch();
      results != nullptr && results->Current() >= 0) {
    const int current = results->Current();
    const CSearchHit hit = *results->GetHit(current);
    frame_.SetCurrentChapter(hit.chapter);
    Load(hit.titleIndex, hit.chapter, false, false);  // the marking goes
    frame_.View().GoToOffset(results->UnmarkedPosition(current));
  }
  frame_.DiscardSearch();
  if (window_ == nullptr) return;
  window_->SetInputPanel(false);
  window_->Destroy();  // deletes this model
}

}  // namespace quorvel::reader
