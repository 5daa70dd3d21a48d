// The reader view's taps: annotation markers, picture anchors, links,
// copying a paragraph, and paging elsewhere.
#include <algorithm>
#include <new>

#include "platform/companion_files.h"
#include "platform/user_interface.h"
#include "view/render/chapter_header_paint.h"
#include "view/render/chapter_items.h"
#include "view/render/header_text.h"
#include "view/render/layout.h"
#include "view/render/line_bands.h"
#include "view/render/page_paint.h"
#include "view/render/paint.h"
#include "view/reader/reader_view.h"
#include "view/reader/reader_view_text.h"
#include "view/reader/web_link.h"
#include "view/render/style.h"

namespace quorvel::reader {
namespace {

// The link covering offset: of the links ordered by text offset, the last
// one starting at or before it, when it reaches offset (its end included).
const CLinkRec* LinkAt(const std::vector<CLinkRec>& links, size_t offset) {
  // The binary search relies on the links being sorted by text offset.
  auto after = std::upper_bound(links.begin(), links.end(), offset,
                                [](size_t o, const CLinkRec& l) { return o < l.textOffset; });
  if (after == links.begin()) return nullptr;
  const CLinkRec& link = *(after - 1);
  // A link at 10 of length 5 still answers for 15 but not for 16; if another link starts at 15,
  // that one is found instead.
  return offset <= size_t{link.textOffset} + link.length ? &link : nullptr;
}


}  // namespace

// Tap uses chapter_ unchecked, so the test here is its precondition. A TitleOpenFailure can come
// up from ShowPlace when the tap follows a link.
void CReaderView::OnTap(int x, int y) {
  if (!chapter_) return;
  try {
    Tap(x, y);
  } catch (const TitleOpenFailure& e) {
    ui_.ReportError(e.what());  // the view still shows where the tap was
  } catch (const std::bad_alloc&) {
    ReportOutOfMemory();
  }
}

// The index refers to the links of the chapter now loaded, so it is checked against them before
// use.
void CReaderView::OnLinkPress(size_t index) {
  if (!chapter_ || index >= chapter_->links.size()) return;
  try {
    frame_.ActivateView();
    FollowLink(chapter_->links[index]);
  } catch (const TitleOpenFailure& e) {
    ui_.ReportError(e.what());
  } catch (const std::bad_alloc&) {
    ReportOutOfMemory();
  }
}

void CReaderView::Tap(int x, int y) {
  frame_.ActivateView();
  // The header ignores taps except in its right-hand strip, as wide as the scroll bar. There yText
  // is negative and counts as the upper half below.
  if (y < kChapterHeaderHeight && x < client_.right - kVerticalScrollBarWidth) return;
  const int yText = y - kChapterHeaderHeight;
  const platform::Rect text = TextRect();
  const int line = LineAtY(*chapter_, top_, y - text.top, LineHeight(), typography_.Look().geometry);
  int offset = -1;
  // A tap in a band's spacing below its text hits nothing on the line.
  const int bandTop = text.top + LineTop(*chapter_, top_, line, LineHeight(), typography_.Look().geometry);
  if (line < GetLineCount(*chapter_) && y >= text.top && y < bandTop + LineHeight()) {
    offset = HitTestLine(*chapter_, window_.DeviceContext(), line, text.left, text.Width(), x);
  }
  // Copy mode comes before markers, anchors and links, so a tap on a link then copies its
  // paragraph instead of following it.
  if (frame_.CopyMode()) {
    CopyParagraph(line);
    return;
  }
  const size_t at = static_cast<size_t>(offset);
  // The sign is tested first because an offset of -1 has become a huge value in at.
  if (offset >= 0 && at < chapter_->TextLength()) {
    const uint8_t byte = chapter_->Text()[at];
    // Markers and anchors are tested before links, so one that lies inside a link's text opens
    // itself rather than the link.
    if (byte == CChapterContent::kMarkerByte) return OpenAnnotationAt(at);
    if (byte == kAnchorCode) return OpenAnchorAt(at);
    if (const CLinkRec* link = LinkAt(chapter_->links, at)) return FollowLink(*link);
  }
  // Anything else pages as the keys do: in a client area 600 high, up to 299 below the header goes
  // back and the rest goes forward.
  OnKeyDown(yText < client_.Height() / 2 ? ReaderKey::kPageUp : ReaderKey::kPageDown, false);
}

void CReaderView::OpenAnnotationAt(size_t offset) {
  const auto& markers = chapter_->markerOffsets;
  auto it = std::find(markers.begin(), markers.end(), offset);
  if (it == markers.end()) return;
  // markerOffsets and annotationIds run in parallel: the marker's index picks the annotation's id.
  const size_t index = static_cast<size_t>(it - markers.begin());
  if (index >= chapter_->annotationIds.size()) return;
  if (!frame_.OpenAnnotation(chapter_->annotationIds[index], TextRect().Width())) return;
  // Read before Reload, which loads the chapter anew, so that the view can return to the same
  // place.
  const long position = GetTopOffset();
  if (Reload()) GoToOffset(position);
}

void CReaderView::OpenAnchorAt(size_t offset) {
  const CAnchorRec* anchor = AnchorAt(*chapter_, offset);
  CTitle* title = frame_.CatalogueTitle(titleIndex_);
  if (anchor == nullptr || title == nullptr) return;
  const auto& anchors = chapter_->layout.anchors;
  // The index is a pointer difference, so AnchorAt must return an element of this same vector.
  frame_.ShowImage(platform::PictureFilePath(title->GetPath()), anchors, static_cast<int>(anchor - anchors.data()));
}

// Loads the same chapter again, asking the catalogue title for its names; false when the title is
// gone or the load fails.
bool CReaderView::Reload() {
  CTitle* title = frame_.CatalogueTitle(titleIndex_);
  if (title == nullptr) return false;
  std::u16string titleName, chapterName;
  title->GetChapterNames(chapterIndex_, titleName, chapterName);
  return LoadChapter(titleIndex_, chapterIndex_, titleName, chapterName);
}

void CReaderView::FollowLink(const CLinkRec& link) {
  // For kind 3 targetTitle holds a web address. Such a link goes to the browser and leaves the
  // jump-back history alone.
  if (link.kind == 3) {
    if (link.targetTitle.empty()) return;
    const std::optional<std::string> address = OpenableWebAddress(link.targetTitle);
    const char* failure = nullptr;
    if (!address) {
      failure = kWebLinkRefusedText;
    } else if (!frame_.StartProgram(kWebBrowserProgram, "open", *address)) {
      failure = kBrowserNotStartedText;
    }
    if (failure) ui_.MessageBox(failure, kReaderCaption, platform::kMbOk | platform::kMbIconWarning);
    return;
  }
  FollowToPlace(link);
}

// By value: going to the place frees the chapter that holds the link.
void CReaderView::FollowToPlace(CLinkRec followed) {
  // Pushed first, because after ShowPlace the view no longer stands at the place to come back to.
  // ShowPlace itself leaves the history to this method.
  PushPosition();
  // A target chapter of 0 means a place in the chapter already shown, so nothing is loaded.
  if (followed.targetChapter != 0) {
    const ResolvedTarget target = frame_.ResolveLinkTarget(followed);
    if (target.titleName.empty() || target.chapterName.empty()) {
      // The view has not moved, so the position just pushed is taken off again.
      history_.Pop();
      ui_.MessageBox(kLinkedTitleNotInstalledText, kReaderCaption,
                                  platform::kMbOk | platform::kMbIconWarning);
      return;
    }
    frame_.ShowPlace(target.titleName, target.chapterName, target.chapter, 0);
  }
  GoToTargetNamed(followed.targetName);
}

// The first target with a matching name wins; when none matches, the view goes to the chapter's
// start.
void CReaderView::GoToTargetNamed(const std::string& name) {
  if (!chapter_) return;
  for (const CTargetRec& target : chapter_->targets) {
    if (SameTargetName(target.name, name)) return GoToOffset(target.textOffset);
  }
  GoToOffset(0);
}

void CReaderView::InvertBands(platform::IDeviceContext& dc, int first, int last) {
  const platform::Rect text = TextRect();
  const int h = LineHeight();
  const int lineCount = GetLineCount(*chapter_);
  for (int i = std::max(first, top_); i <= last && i < lineCount; ++i) {
    const int y = text.top + LineTop(*chapter_, top_, i, h, typography_.Look().geometry);
    if (y >= text.bottom) break;
    const CLineRec& rec = chapter_->layout.lines[i];
    // The band covers the line's own text, not the full width: an aligned x of 12, an indent of 20
    // and a width of 100 give 32 to 132.
    const int left = std::max(0, AlignedX(rec, text.left, text.Width())) + rec.indent;
    dc.InvertRect({left, y, left + rec.width, y + h});
  }
}

void CReaderView::CopyParagraph(int line) {
  const int lineCount = GetLineCount(*chapter_);
  if (line >= lineCount) return;  // below the last line: no paragraph
  const auto [first, last] = ParagraphOfLine(*chapter_, line);
  std::u16string text = LinesText(*chapter_, first, last);
  IClipboard& clipboard = frame_.Clipboard();
  // Stays false when the clipboard cannot be opened; then copy mode stays on and nothing flashes.
  bool put = false;
  if (clipboard.Open()) {
    if (frame_.FirstCopy()) {
      clipboard.Empty();
      frame_.ClearFirstCopy();
      put = clipboard.SetUnicodeText(text);
    } else {
      // Later copies go in front of what the clipboard holds: copying A and then B leaves B, a
      // line break and A.
      put = clipboard.SetUnicodeText(text + u"\n" + clipboard.GetUnicodeText());
    }
    clipboard.Close();
  }
  if (!put) return;
  // Tap comes here only in copy mode, so this command turns it off, and only once the text is on
  // the clipboard.
  frame_.CopyCommand();
  // The copied paragraph shows inverted for a moment, so the user sees what
  // went to the clipboard.
  copiedBands_ = {first, last};
  // Each copy gets its own number. If a second copy starts before the first one's delay ends, the
  // first task sees 1 against 2 and leaves the new bands showing.
  const uint64_t flash = ++copyFlash_;
  window_.Invalidate();
  window_.CallLater(kCopyFlashMilliseconds, [this, flash] {
    if (flash != copyFlash_ || !copiedBands_) return;
    copiedBands_.reset();
    window_.Invalidate();
  });
}

}  // namespace quorvel::reader
