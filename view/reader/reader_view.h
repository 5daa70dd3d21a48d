// CReaderView: the reader's one view of the open title's current chapter.
//
// Holds the chapter laid out for its text rectangle, shows it from the top
// line below a one-line chapter header, moves the top line by keys, the
// scroll bar and taps, follows links, opens annotations and pictures,
// copies a tapped paragraph in copy mode and keeps the jump-back history.
// It draws nothing on its own: the window (IReaderWindow) repaints by
// calling Paint; everything outside the view goes through IReaderFrame.
//
// Entry points (LoadChapter, OnTap, OnKeyDown) show why a chapter cannot be
// decoded (a title changed on disk once, then handed to the frame to open
// again), report a memory shortage with the platform's out-of-memory
// message and never throw. Not thread-safe: the user-interface thread only.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "platform/graphics.h"
#include "platform/user_interface.h"
#include "titles/title_features.h"
#include "view/reader/engine.h"
#include "view/render/chapter_layout.h"
#include "view/render/paint.h"
#include "view/reader/jump_history.h"
#include "view/reader/reader_view_frame.h"
#include "view/render/typography.h"

namespace quorvel::reader {

inline constexpr const char* kLinkedTitleNotInstalledText = "The linked title is not installed. ";  // 134
inline constexpr const char* kReaderCaption = "Quorvel Reader";
inline constexpr const char* kWebBrowserProgram = "\\Windows\\iexplore.exe";
inline constexpr int kCopyFlashMilliseconds = 350;  // how long a copied paragraph shows inverted

enum class ReaderKey { kUp, kDown, kPageUp, kPageDown, kHome, kEnd, kLeft, kRight, kOther };
enum class ScrollAction { kLineUp, kLineDown, kPageUp, kPageDown, kThumbPosition, kThumbTrack, kTop, kBottom,
                          kEndScroll };

class CReaderView {
 public:
  // All four must outlive the view; ui shows the view's messages.
  CReaderView(Typography& typography, platform::IUserInterface& ui, IReaderFrame& frame, IReaderWindow& window);
  ~CReaderView();
  CReaderView(const CReaderView&) = delete;
  CReaderView& operator=(const CReaderView&) = delete;

  // ---- geometry ----
  // A size change: the chapter is laid out again for the new width, and the
  // line that then holds the first byte of the old top line is the top line.
  void OnSize(int width, int height);
  // The typography's text size has changed: the same for the new size.
  void TextSizeChanged();
  platform::Rect ClientRect() const { return client_; }
  platform::Rect HeaderRect() const;  // 20 high, the client's width less a scroll bar
  // The text column: TextRectOf the client under the typography's geometry.
  platform::Rect TextRect() const;
  int LineHeight() const;
  // The lines from the top line that fit whole in the text rectangle.
  int LinesPerPage() const;
  // The look (theme, geometry, face, body size) has changed: laid out
  // again, once, if the width, the face or the body size did, the top line
  // kept, repainted.
  void LookChanged();
  const ReadingLook& Look() const { return typography_.Look(); }

  // ---- the chapter ----
  // Loads chapter `chapter` of the catalogue title at titleIndex and shows
  // its first line; false (the view then empty) when it cannot be decoded
  // or laid out. With markHits, the occurrences of the frame's search text
  // are marked, and with recordHits too each is added to its hits.
  bool LoadChapter(int titleIndex, int chapter, const std::u16string& titleName,
                   const std::u16string& chapterName, bool markHits = false, bool recordHits = false);
  // Frees the chapter and the history, forgets the title, empties the
  // scroll range and repaints.
  void CloseChapter();
  bool HasChapter() const { return chapter_ != nullptr; }
  const LaidOutChapter* Chapter() const { return chapter_.get(); }
  int TitleIndex() const { return titleIndex_; }
  int ChapterIndex() const { return chapterIndex_; }
  // The names given to the last load, at most 31 characters each.
  const std::u16string& TitleName() const { return titleName_; }
  const std::u16string& ChapterName() const { return chapterName_; }
  // What the header shows, and its quick-links flag.
  const std::u16string& HeaderText() const { return headerText_; }
  bool HeaderQuickLinks() const { return quickLinks_; }
  bool HasQuickLinks(int kind) const;
  // The link list popup of kind 1 (Quick Navigation; also a tap on the
  // header) or 2 (Resource Navigation); one at a time.
  void ShowLinkList(int kind);
  void OnHeaderCommand() { ShowLinkList(1); }

  // ---- the reading position ----
  int TopLine() const { return top_; }
  // The last top line: the chapter's last line then shows at the bottom of
  // the view; 0 without a chapter.
  int RangeMax() const;
  // The display position of the top line's first byte, as the chapter
  // reads without search hit marking (what bookmarks, annotations and the
  // jump-back history keep: the codes marking earlier hits are not
  // counted); 0 without a chapter.
  long GetTopOffset() const;
  // Makes the line holding offset the top line (line 0 for -1) and repaints.
  void GoToOffset(long offset);
  // Goes to the marked search hit that starts at position (as the frame's
  // hits record it) and makes it the current one, drawn stronger than the
  // others; a position that starts no hit of the chapter is only gone to.
  void ShowHit(uint32_t position);
  // The current hit's start, when one is shown.
  std::optional<uint32_t> CurrentHit() const { return currentHit_; }
  // The bytes of a marked hit, its codes included; 0 when none is marked.
  uint32_t HitLength() const { return hitMarks_.empty() ? 0 : hitLength_; }
  // The band of the line holding offset, across the view, in screen
  // coordinates; none when that line is not wholly on the page.
  std::optional<platform::Rect> LineBandOnScreen(long offset);
  // Sets the top line (limited to the range) and repaints.
  void SetTopLine(int line);
  void ScrollLines(bool up, int count);
  void NextChapter();
  void PreviousChapterAtEnd();

  // ---- the jump-back history ----
  // The place shown (the top line's unmarked offset), as the history keeps it.
  CPositionRec CurrentPosition() const;
  // Pushes the place shown, or a place taken earlier.
  void PushPosition();
  void PushPosition(CPositionRec position);
  std::optional<CPositionRec> PopPosition();
  void ClearPositions();
  size_t PositionCount() const { return history_.Count(); }
  const CJumpHistory& History() const { return history_; }

  // ---- events ----
  void OnKeyDown(ReaderKey key, bool ctrl);
  void OnVScroll(ScrollAction action, int thumbPosition);
  // A tap (or a double tap) at client coordinates.
  void OnTap(int x, int y);
  // Follows link `index` of the chapter's links as a tap on it does (a
  // screen reader's press); an index out of range does nothing.
  void OnLinkPress(size_t index);
  // Paints what meets update: the header, and the lines from the top line.
  void Paint(platform::IDeviceContext& dc, const platform::Rect& update);
  // Paints the whole page (header and lines) through PaintReaderPage.
  void PaintPage(platform::IDeviceContext& dc);

 private:
  void Tap(int x, int y);
  void FollowLink(const CLinkRec& link);
  void FollowToPlace(CLinkRec link);
  void RunLinkList(int kind);
  void OpenAnnotationAt(size_t offset);
  void OpenAnchorAt(size_t offset);
  void CopyParagraph(int line);
  void InvertBands(platform::IDeviceContext& dc, int first, int last);
  bool Reload();
  void Layout();
  void Relayout();
  void MarkHits(bool record);
  void SetTop(int line);
  // After the pixels moved by dy for a one-line scroll: the bands whose
  // glyphs the move left wrong are repainted.
  void RepaintAroundScroll(int dy);
  void GoToTargetNamed(const std::string& name);
  void ReportOutOfMemory();
  int LinePitchAt(int line) const;  // the band height of a line of the chapter
  render::HitHighlights Highlights() const;

  Typography& typography_;
  platform::IUserInterface& ui_;
  // The title last found changed on disk: told once, however many loads
  // fail on it before the frame has opened it again.
  const CTitle* changedTitle_ = nullptr;
  IReaderFrame& frame_;
  IReaderWindow& window_;
  platform::Rect client_;
  std::unique_ptr<LaidOutChapter> chapter_;
  // Where the marked hits of the loaded chapter start (their codes
  // included), ascending; empty when it is not marked.
  std::vector<uint32_t> hitMarks_;
  uint32_t hitLength_ = 0;                // bytes of a marked hit, its codes included
  std::optional<uint32_t> currentHit_;    // the start of the hit the search shows
  int titleIndex_ = -1;
  int chapterIndex_ = 0;
  TitleFeatures features_;  // of the shown chapter's title
  std::u16string titleName_;
  std::u16string chapterName_;
  std::u16string headerText_;
  bool quickLinks_ = false;
  bool resourceLinks_ = false;  // links of kind 2 in the loaded chapter
  int laidOutWidth_ = -1;        // the text width of the chapter's lines
  long keptOffset_ = -1;         // the place a size change keeps, until the user moves
  std::optional<std::pair<int, int>> copiedBands_;  // lines of the paragraph just copied, shown inverted
  uint64_t copyFlash_ = 0;                           // counts copies: a later one outlasts an earlier's end
  int top_ = 0;
  CJumpHistory history_;
  bool popupBusy_ = false;
};

}  // namespace quorvel::reader
