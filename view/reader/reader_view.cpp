/*
 * Keeps one decoded chapter laid out for the current text width and shows it from a top line.
 * Loading clears the old state, decodes, marks search hits and lays out, in that order, since line
 * starts depend on the marked text. Moves within the chapter end in SetTop, which limits top_ to
 * the scroll range and forgets the kept offset. Changes of width or font go through Relayout,
 * which finds the same text again in the new lines. Painting reads this state and changes none of
 * it.
 */
#include "view/reader/reader_view.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <new>

#include "platform/code_page.h"
#include "titles/decode_chapter.h"
#include "view/render/chapter_header_paint.h"
#include "view/render/header_text.h"
#include "view/render/layout.h"
#include "view/render/line_bands.h"
#include "view/render/page_paint.h"
#include "view/render/paint.h"
#include "view/reader/reader_view_hits.h"

namespace quorvel::reader {

CReaderView::CReaderView(Typography& typography, platform::IUserInterface& ui, IReaderFrame& frame,
                         IReaderWindow& window)
    : typography_(typography), ui_(ui), frame_(frame), window_(window) {}

CReaderView::~CReaderView() = default;

// ---- geometry ----

void CReaderView::OnSize(int width, int height) {
  client_ = {0, 0, std::max(0, width), std::max(0, height)};
  if (!chapter_) return;
  // The lines depend on the text's width only: a change of height keeps them.
  if (std::max(0, TextRect().Width()) != laidOutWidth_) {
    Relayout();
  } else {
    // The range ends where the last line sits at the bottom: it follows the height.
    window_.SetScrollRange(0, RangeMax());
    // A taller view has a smaller last top line, so the old top line may now lie past the range;
    // SetTop pulls it back and moves the scroll bar with it.
    SetTop(top_);
  }
  window_.Invalidate();
}

void CReaderView::TextSizeChanged() {
  if (!chapter_) return;
  Relayout();
  window_.Invalidate();
}

void CReaderView::LookChanged() {
  // The width and the two font values are compared with those the present lines were made for, so
  // a change of colours alone costs no new layout.
  if (chapter_ && (std::max(0, TextRect().Width()) != laidOutWidth_ ||
                   chapter_->layout.styleFonts.face != typography_.Look().face ||
                   chapter_->layout.styleFonts.pointSize != typography_.BodyPoints())) {
    Relayout();
  } else if (chapter_) {
    SetTop(top_);
  }
  window_.Invalidate();
}

// Needs a loaded chapter; the callers test for one. The offset must be read before Layout replaces
// the lines it is worked out from.
void CReaderView::Relayout() {
  // The reading position is the text at the top: the line that holds it
  // after the new layout becomes the top line.
  // Until the user moves, one size change after another keeps the same
  // byte at the top, not the start of a line of an intermediate layout.
  const long offset = keptOffset_ >= 0 ? keptOffset_ : GetTopOffset();
  try {
    Layout();
  } catch (const std::bad_alloc&) {
    // Layout may have stopped halfway, so the chapter is dropped rather than shown with unfinished
    // lines.
    chapter_.reset();
    ReportOutOfMemory();
    return;
  }
  SetTop(LineOfOffset(*chapter_, offset));
  // Must come after SetTop, which resets keptOffset_ to -1.
  keptOffset_ = offset;
}

platform::Rect CReaderView::HeaderRect() const {
  return {client_.left, client_.top, client_.right - kVerticalScrollBarWidth, client_.top + kChapterHeaderHeight};
}

platform::Rect CReaderView::TextRect() const {
  return TextRectOf(client_, typography_.Look().geometry, GetLineHeight(typography_, window_.DeviceContext()));
}

int CReaderView::LineHeight() const {
  const int height = GetLineHeight(typography_, window_.DeviceContext());
  if (typography_.TakeMemoryShortage()) ui_.ReportError(kOutOfMemoryText);
  // Never below 1, because LinesPerPage divides by this value.
  return std::max(1, height);
}

// With a chapter, the count depends on top_, since bands may differ in height; ask again after
// each move. Without one it is a plain division: a height of 205 and lines of 20 give 10.
int CReaderView::LinesPerPage() const {
  const int height = std::max(0, TextRect().Height());
  if (!chapter_) return height / LineHeight();
  return LinesFitting(*chapter_, top_, height, LineHeight(), typography_.Look().geometry);
}

int CReaderView::LinePitchAt(int line) const {
  return chapter_ ? LinePitch(*chapter_, line, LineHeight(), typography_.Look().geometry) : LineHeight();
}

// ---- the chapter ----

bool CReaderView::LoadChapter(int titleIndex, int chapter, const std::u16string& titleName,
                              const std::u16string& chapterName, bool markHits, bool recordHits) {
  frame_.ViewStateChanged();
  titleIndex_ = titleIndex;
  window_.Invalidate();
  chapter_.reset();
  hitMarks_.clear();
  currentHit_.reset();
  copiedBands_.reset();
  // Until the new chapter is in, nothing of the previous one shows: a
  // chapter that cannot be decoded leaves an empty page, header and range.
  headerText_.clear();
  quickLinks_ = resourceLinks_ = false;
  top_ = 0;
  keptOffset_ = -1;
  window_.SetScrollRange(0, 0);
  window_.SetScrollPos(0);
  try {
    CTitle* title = frame_.CatalogueTitle(titleIndex);
    if (title == nullptr) return false;
    std::unique_ptr<CChapterContent> decoded = title->DecodeChapter(chapter, frame_.Lookup(), frame_.Annotations());
    if (!decoded) {
      if (!title->HasChangedOnDisk()) {
        ui_.ReportError(title->LastError());
      } else if (changedTitle_ != title) {
        changedTitle_ = title;
        ui_.ReportError(title->ChangedOnDiskText());
        // The frame is told through CallLater, not from inside this load. The callback holds this
        // view's pointer, so the view must still exist when it runs.
        window_.CallLater(0, [this, titleIndex] { frame_.TitleChangedOnDisk(titleIndex); });
      }
      return false;
    }
    chapterIndex_ = chapter;
    features_ = title->Features();
    // Only the stored names are cut; the header text below is made from the full chapter name.
    titleName_ = titleName.substr(0, kHeaderNameMaxChars);
    chapterName_ = chapterName.substr(0, kHeaderNameMaxChars);
    chapter_ = std::make_unique<LaidOutChapter>(std::move(*decoded));
    // MarkHits reads the names and indexes set above, and its codes must be in the text before
    // Layout measures it.
    if (markHits) MarkHits(recordHits);
    Layout();
    headerText_ = render::HeaderText(window_.DeviceContext(), chapterName);
    quickLinks_ = render::HasQuickLinks(*chapter_, features_, 1);
    resourceLinks_ = render::HasQuickLinks(*chapter_, features_, 2);
    return true;
  } catch (const std::bad_alloc&) {
    chapter_.reset();
    ReportOutOfMemory();
    return false;
  }
}

// Without a search sink nothing is marked. Each hit's position goes into hitMarks_, and with
// record also to the sink, where one record is reused with only its position changed.
void CReaderView::MarkHits(bool record) {
  ISearchHitSink* search = frame_.SearchResults();
  if (search == nullptr) return;
  SearchHitPlace hit{platform::WideToAnsi(titleName_), platform::WideToAnsi(chapterName_), titleIndex_,
                     chapterIndex_, 0};
  const std::string pattern = SearchPattern(search->SearchText());
  hitLength_ = static_cast<uint32_t>(pattern.size() + kSearchHitCodes);
  MarkSearchHits(*chapter_, pattern, [&](uint32_t position) {
    // GetTopOffset and ShowHit use binary searches on hitMarks_, so the positions must arrive in
    // ascending order.
    hitMarks_.push_back(position);
    if (!record) return;
    hit.position = position;
    search->AddHit(hit);
  });
}

void CReaderView::Layout() {
  const int width = std::max(0, TextRect().Width());
  // Until the layout succeeds the width is -1, which equals no real width, as those are held at 0
  // or more.
  laidOutWidth_ = -1;
  CStyleFonts& fonts = chapter_->layout.styleFonts;
  // Fonts held for another size or face are thrown away before measuring; the new size and face
  // are noted so that LookChanged can compare them later.
  if (fonts.pointSize != typography_.BodyPoints() || fonts.face != typography_.Look().face) {
    fonts = CStyleFonts();
    fonts.pointSize = typography_.BodyPoints();
    fonts.face = typography_.Look().face;
  }
  LayoutChapter(*chapter_, window_.DeviceContext(), width);
  laidOutWidth_ = width;
  window_.SetScrollRange(0, RangeMax());
}

void CReaderView::CloseChapter() {
  frame_.ViewStateChanged();
  chapter_.reset();
  hitMarks_.clear();
  currentHit_.reset();
  copiedBands_.reset();
  history_.Clear();
  titleIndex_ = -1;
  top_ = 0;
  window_.SetScrollRange(0, 0);
  window_.SetScrollPos(0);
  window_.Invalidate();
}

bool CReaderView::HasQuickLinks(int kind) const {
  // The command rules ask on every update: kinds 1 and 2 are found once,
  // when the chapter loads.
  if (!chapter_) return false;
  if (kind == 1) return quickLinks_;
  if (kind == 2) return resourceLinks_;
  return render::HasQuickLinks(*chapter_, features_, kind);
}

// ---- the reading position ----

int CReaderView::RangeMax() const {
  if (!chapter_) return 0;
  // The last top line shows the chapter's last line at the bottom of the
  // view (a view too low for a whole line counts as one line high).
  return LastPageTop(*chapter_, std::max(0, TextRect().Height()), LineHeight(), typography_.Look().geometry);
}

long CReaderView::GetTopOffset() const {
  if (!chapter_ || top_ >= GetLineCount(*chapter_)) return 0;
  const long start = chapter_->layout.lines[top_].start;
  // Three marking codes for each hit that starts before the line.
  const auto before = std::lower_bound(hitMarks_.begin(), hitMarks_.end(), static_cast<uint32_t>(start));
  // With hits at 40 and 90 and a line starting at 100, two hits lie before it and the result is
  // 100 - 6 = 94. A hit that starts exactly at the line's start is not counted.
  return start - 3 * static_cast<long>(before - hitMarks_.begin());
}

// Does not repaint, so that ScrollLines can move the pixels itself; other callers invalidate the
// window. A caller that wants an offset kept must set keptOffset_ after this call.
void CReaderView::SetTop(int line) {
  keptOffset_ = -1;
  top_ = std::clamp(line, 0, RangeMax());
  window_.SetScrollPos(top_);
}

void CReaderView::SetTopLine(int line) {
  SetTop(line);
  window_.Invalidate();
}

// For 0 and -1 no offset is kept, and a later size change works from the start of the top line
// instead.
void CReaderView::GoToOffset(long offset) {
  if (!chapter_) return;
  SetTopLine(offset == -1 ? 0 : LineOfOffset(*chapter_, offset));
  if (offset > 0) keptOffset_ = offset;  // a later size change keeps this very byte in view
}

// A position that is not in hitMarks_ leaves currentHit_ as it was.
void CReaderView::ShowHit(uint32_t position) {
  if (!chapter_) return;
  if (std::binary_search(hitMarks_.begin(), hitMarks_.end(), position)) currentHit_ = position;
  GoToOffset(static_cast<long>(position));
}

std::optional<platform::Rect> CReaderView::LineBandOnScreen(long offset) {
  if (!chapter_) return std::nullopt;
  const int line = LineOfOffset(*chapter_, offset);
  const platform::Rect text = TextRect();
  const int h = LineHeight();
  // Lines above the top line are turned away before LineTop is asked to measure down from it.
  if (line < top_) return std::nullopt;
  const int y = text.top + LineTop(*chapter_, top_, line, h, typography_.Look().geometry);
  // A line cut off by the bottom edge counts as not shown: with y 52, height 16 and a text bottom
  // of 60, the band would end at 68.
  if (y + h > text.bottom) return std::nullopt;
  const platform::Rect window = window_.WindowRect();
  return platform::Rect{window.left + client_.left, window.top + y, window.left + client_.right, window.top + y + h};
}

// A single step over uniform bands shifts the pixels already drawn and repaints little; other
// moves repaint the whole view. At either end a single step does nothing, and chapter changes are
// left to OnKeyDown.
void CReaderView::ScrollLines(bool up, int count) {
  if (count == 1 && !UniformBands(Look().geometry)) {
    // Bands of several heights, or a bottom margin: the page is drawn anew.
    SetTopLine(up ? top_ - 1 : top_ + 1);
    return;
  }
  if (count == 1) {
    if (!up && top_ + 1 <= RangeMax()) {
      // Scrolling down moves by the height of the line that leaves, so it is read before SetTop
      // changes top_.
      const int pitch = LinePitchAt(top_);
      window_.ScrollContents(-pitch);
      SetTop(top_ + 1);
      RepaintAroundScroll(-pitch);
    } else if (up && top_ != 0) {
      // Scrolling up moves by the height of the line that comes in, the one above the present top.
      const int pitch = LinePitchAt(top_ - 1);
      window_.ScrollContents(pitch);
      SetTop(top_ - 1);
      RepaintAroundScroll(pitch);
    }
    return;
  }
  // A view shorter than two lines pages by no line at all, never backwards.
  count = std::max(0, count);
  SetTopLine(up ? top_ - count : top_ + count);
}

void CReaderView::RepaintAroundScroll(int dy) {
  // Glyphs may reach a little below their band (descenders): the pixels
  // moved carry those of a line that has gone, and the band scrolled in
  // lacks those of the line next to it. The band beside the uncovered one
  // and, after moving up, the top band are painted again.
  const platform::Rect text = TextRect();
  const int pitch = std::abs(dy);
  const auto band = [&](int top) {
    return platform::Rect{client_.left, std::max(text.top, top), client_.right, std::min(client_.bottom, top + pitch)};
  };
  if (dy < 0) {
    window_.InvalidateRect(band(text.top));
    // With a pitch of 16 and a client bottom of 300, the move uncovers 284 to 300, and this
    // repaints 268 to 284 just above it.
    window_.InvalidateRect(band(client_.bottom - 2 * pitch));
  } else {
    window_.InvalidateRect(band(text.top + pitch));
  }
}

void CReaderView::NextChapter() {
  CTitle* title = frame_.Title();
  if (title == nullptr) return;
  const int next = frame_.CurrentChapter() + 1;
  // Chapters count from 0, so with five chapters the last valid number is 4; past it the view
  // stays as it is.
  if (next > title->GetChapterCount() - 1) return;
  std::u16string titleName, chapterName;
  title->GetChapterNames(next, titleName, chapterName);
  LoadChapter(frame_.TitleIndex(), next, titleName, chapterName);
  frame_.SetCurrentChapter(next);
}

void CReaderView::PreviousChapterAtEnd() {
  if (frame_.CurrentChapter() <= 0) return;
  frame_.PreviousChapter();
  // RangeMax is read only after the frame has changed chapter, because it must describe the new
  // chapter's lines. Landing on the last page lets reading backwards go on without a gap.
  SetTopLine(RangeMax());
}

// ---- the jump-back history ----

void CReaderView::PushPosition() { PushPosition(CurrentPosition()); }

void CReaderView::PushPosition(CPositionRec position) {
  history_.Push(std::move(position));
  frame_.ViewStateChanged();
}

CPositionRec CReaderView::CurrentPosition() const {
  CPositionRec rec;
  rec.chapter = static_cast<int16_t>(chapterIndex_);
  rec.offset = static_cast<int32_t>(GetTopOffset());
  // The stored name may be cut short, so it serves only until the catalogue gives the full one
  // below. If the title is not found, the record's title name is left unset.
  rec.chapterName = chapterName_;
  if (CTitle* title = frame_.CatalogueTitle(titleIndex_)) {
    std::u16string ignored, chapterName;
    rec.titleName = title->GetName();
    if (title->GetChapterNames(chapterIndex_, ignored, chapterName)) rec.chapterName = chapterName;
  }
  return rec;
}

std::optional<CPositionRec> CReaderView::PopPosition() {
  frame_.ViewStateChanged();
  return history_.Pop();
}

void CReaderView::ClearPositions() {
  frame_.ViewStateChanged();
  history_.Clear();
}

// ---- events ----

void CReaderView::OnKeyDown(ReaderKey key, bool ctrl) {
  try {
    // Done before the switch, so in this mode Down and Up also take on the paging keys' Ctrl
    // behaviour and change chapter.
    if (frame_.ActionButton() == 1) {
      if (key == ReaderKey::kDown) key = ReaderKey::kPageDown;
      if (key == ReaderKey::kUp) key = ReaderKey::kPageUp;
    }
    switch (key) {
      case ReaderKey::kRight:
      case ReaderKey::kPageDown:
        if (ctrl || top_ == RangeMax()) {
          NextChapter();
        } else {
          // One line less than a page keeps the old bottom line in view as the new top: with 12
          // lines the view moves by 11.
          ScrollLines(false, LinesPerPage() - 1);
        }
        break;
      case ReaderKey::kLeft:
      case ReaderKey::kPageUp:
        if (ctrl || top_ == 0) {
          PreviousChapterAtEnd();
        } else {
          ScrollLines(true, LinesPerPage() - 1);
        }
        break;
      case ReaderKey::kDown:
        if (top_ == RangeMax()) {
          NextChapter();
        } else {
          ScrollLines(false, 1);
        }
        break;
      case ReaderKey::kUp:
        if (top_ == 0) {
          PreviousChapterAtEnd();
        } else {
          ScrollLines(true, 1);
        }
        break;
      case ReaderKey::kEnd: SetTopLine(RangeMax()); break;
      case ReaderKey::kHome: SetTopLine(0); break;
      default: break;
    }
  } catch (const std::bad_alloc&) {
    ReportOutOfMemory();
  }
}

// Unlike the keys, the scroll bar never leaves the chapter. The thumb moves the page only on
// kThumbPosition; tracking and the remaining actions are ignored.
void CReaderView::OnVScroll(ScrollAction action, int thumbPosition) {
  switch (action) {
    case ScrollAction::kLineUp: ScrollLines(true, 1); break;
    case ScrollAction::kLineDown: ScrollLines(false, 1); break;
    case ScrollAction::kPageUp: ScrollLines(true, LinesPerPage() - 1); break;
    case ScrollAction::kPageDown: ScrollLines(false, LinesPerPage() - 1); break;
    case ScrollAction::kThumbPosition: SetTopLine(thumbPosition); break;
    default: break;
  }
}

void CReaderView::Paint(platform::IDeviceContext& dc, const platform::Rect& update) {
  const platform::Rect header = HeaderRect();
  if (header.Intersects(update)) {
    PaintChapterHeader(dc, header, headerText_, quickLinks_, typography_.Look().theme);
  }
  if (!chapter_) return;
  PaintLines(typography_, *chapter_, dc, top_, TextRect(), update, Highlights());
  // Must follow PaintLines, which would otherwise draw over the inverted bands.
  if (copiedBands_) InvertBands(dc, copiedBands_->first, copiedBands_->second);
}

// Draws the whole client area whatever needs updating, and leaves out the inversion of a copied
// paragraph. Without a chapter the background goes first, since it also covers the header's place.
void CReaderView::PaintPage(platform::IDeviceContext& dc) {
  if (chapter_) {
    PaintReaderPage(typography_, *chapter_, dc, client_, headerText_, quickLinks_, top_, Highlights());
  } else {
    dc.FillSolidRect(client_, typography_.Look().theme.background);
    PaintChapterHeader(dc, HeaderRect(), headerText_, quickLinks_, typography_.Look().theme);
  }
}

render::HitHighlights CReaderView::Highlights() const {
  // kNoCurrent tells the painter that no hit is to be drawn as the current one.
  return {hitMarks_, hitLength_, currentHit_.value_or(render::HitHighlights::kNoCurrent)};
}

void CReaderView::ReportOutOfMemory() {
  ui_.ReportError(kOutOfMemoryText);
  window_.Invalidate();
}

}  // namespace quorvel::reader
