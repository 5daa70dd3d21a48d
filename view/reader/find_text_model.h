// FindTextModel: the Find Text window ("Find Text", modeless) without its
// widgets. The user types a text and steps with Next and Prev through its
// occurrences in the open title, from the current chapter or the start of
// the book; the walk loads each chapter into the frame's view with hit
// marking and recording into the frame's one CSearchResults. The hits
// belong to the title searched: once the frame shows another title, Next
// begins a new search in it. A search that finds nothing returns to the
// place where it began; the first hit found pushes that place onto the
// view's jump-back history.
//
// The widget implements IFindTextWindow, shows the model's state (status
// line, Next and Prev enabled) whenever it is asked to refresh, and
// forwards the user's acts. When the model calls Destroy the widget goes
// away and deletes the model; the model touches nothing after that call.
// User-interface thread only; Next lets waiting messages run between
// chapters, during which Close may arrive.
#pragma once

#include <memory>
#include <string>

#include "platform/graphics.h"
#include "view/reader/engine.h"
#include "view/reader/search_results.h"

namespace quorvel::reader {

class CMainFrame;

inline constexpr const char* kSearchTextNotFoundText = "Search text not found";  // 139
inline constexpr const char* kFromCurrentChapterText = "From Current Chapter";   // 137
inline constexpr const char* kFromStartOfBookText = "From Start of Book";        // 138
inline constexpr const char* kFindTextCaption = "Find Text";
// Where the window opens: this far in from the frame's right edge and down
// from its top (below the title bar, the menus and the toolbar).
inline constexpr int kFindTextRightInset = 16;
inline constexpr int kFindTextTopInset = 80;
// The gap kept between the window and the line of the hit it shows.
inline constexpr int kFindTextHitGap = 4;

// What the model needs of its window.
class IFindTextWindow {
 public:
  virtual ~IFindTextWindow() = default;
  // Window and frame rectangles, and the screen's free area, in screen
  // coordinates.
  virtual platform::Rect WindowRect() = 0;
  virtual platform::Rect FrameRect() = 0;
  virtual platform::Rect ScreenRect() = 0;
  // Moves the window, keeping its size.
  virtual void MoveTo(int left, int top) = 0;
  // Shows the model's state now (status line, buttons) and repaints the
  // window and the frame.
  virtual void Refresh() = 0;
  // Raises or lowers the soft input panel.
  virtual void SetInputPanel(bool raised) = 0;
  // Dispatches every waiting message of the user-interface thread.
  virtual void PumpMessages() = 0;
  // Destroys the window, which deletes the model.
  virtual void Destroy() = 0;
};

enum class FindRange { kFromCurrentChapter = 0, kFromStartOfBook = 1 };

class FindTextModel {
 public:
  // frame must outlive the model's calls; the model watches its title
  // changes: another title shown clears the status line (the count of the
  // last search) and disables Prev.
  explicit FindTextModel(CMainFrame& frame);

  // Opening the window: at the frame's top right (kFindTextRightInset,
  // kFindTextTopInset), inside the screen; the input panel raised. window
  // must outlive the model.
  void Open(IFindTextWindow& window);

  // The search box changed: Next is enabled while it is not empty; Prev is
  // disabled. A search already begun keeps its own text.
  void SetText(std::u16string text);
  void SetRange(FindRange range) { range_ = range; }

  // The buttons and the close button. Next and Close may destroy the window.
  void Next();
  void Prev();
  void Close();

  const std::u16string& Text() const { return text_; }
  FindRange Range() const { return range_; }
  const std::u16string& Status() const { return status_; }
  bool NextEnabled() const { return !text_.empty(); }
  bool PrevEnabled() const { return prevEnabled_; }
  bool Searching() const { return searching_; }
  bool Stopping() const { return stop_; }

 private:
  // Walks from chapter first of the title at titleIndex, loading each with
  // marking and recording, until results holds more than before hits (true);
  // false when the chapters ran out, the user stopped the walk or the frame
  // dropped results. last: the last chapter loaded, -1 for none.
  bool Walk(CSearchResults& results, int titleIndex, int first, int before, int& last);
  bool Load(int titleIndex, int chapter, bool mark, bool record);
  // Whether the chapter holds the search text, by decoding and searching it
  // without the view (true also when it cannot be decoded, so that the
  // view's load reports that).
  bool ChapterHolds(CTitle& title, int chapter, const std::u16string& text);
  // Makes hit's chapter current and scrolls to it (loading it first with
  // marking but no recording when reload), then moves the window off the
  // hit's line when it covers it.
  void ShowHit(CSearchHit hit, bool reload);
  void KeepOffLine(long position);
  // Moves the window to (left, top), limited to the screen.
  void MoveInsideScreen(int left, int top);
  // The frame's search when it still belongs to the title shown; otherwise
  // it is dropped and null.
  std::shared_ptr<CSearchResults> SearchOfShownTitle();
  void ShowCount(const CSearchResults& results);
  void SetStatus(std::u16string status);
  void ShowNotFound(unsigned icon);
  void TitleChanged();

  CMainFrame& frame_;
  IFindTextWindow* window_ = nullptr;
  std::u16string text_;
  FindRange range_ = FindRange::kFromCurrentChapter;
  std::u16string status_;
  bool prevEnabled_ = false;
  bool searching_ = false;
  bool stop_ = false;
  bool failed_ = false;  // the last walk ended at a chapter that could not be loaded
  std::shared_ptr<void> titleWatch_;
};

}  // namespace quorvel::reader
