// What the reader view needs of the world around it: the frame (its title,
// chapter and copy-mode state, the catalogue, place changes and the dialogs
// it opens), the window it draws in, and the clipboard.
//
// The Qt frame and view widget implement these; tests drive CReaderView
// with fakes. All calls come on the user-interface thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>
#include <functional>
#include <stdexcept>

#include "platform/clipboard.h"
#include "platform/graphics.h"
#include "titles/annotation_source.h"
#include "view/reader/engine.h"
#include "view/render/chapter_layout.h"
#include "titles/title.h"
#include "titles/title_failure.h"
#include "titles/title_lookup.h"

namespace quorvel::reader {

// The clipboard service (platform/clipboard.h).
using platform::IClipboard;

// One occurrence of the search text found while a chapter was loaded.
// Names are 8-bit, at most 31 characters.
struct SearchHitPlace {
  std::string titleName;
  std::string chapterName;
  int titleIndex = 0;
  int chapter = 0;
  uint32_t position = 0;  // display position of the occurrence as marked
  bool operator==(const SearchHitPlace&) const = default;
};

// The frame's current text search, as the view uses it when it loads a
// chapter with hit marking.
class ISearchHitSink {
 public:
  virtual ~ISearchHitSink() = default;
  virtual std::u16string SearchText() const = 0;
  virtual void AddHit(const SearchHitPlace& hit) = 0;
};

// Where a link leads, as the frame resolves it; an empty title name means
// the target title is not installed.
struct ResolvedTarget {
  std::u16string titleName;
  std::u16string chapterName;
  int chapter = 0;
};

class IReaderFrame {
 public:
  virtual ~IReaderFrame() = default;

  // The view's chapter or jump-back history has changed.
  virtual void ViewStateChanged() {}

  // --- the catalogue ---
  // The catalogue title at a title index; nullptr when there is none.
  virtual CTitle* CatalogueTitle(int titleIndex) = 0;
  // Whether a link's target title is installed (for the decoder).
  virtual ITitleLookup& Lookup() = 0;
  // The annotations of a chapter (for the decoder's markers).
  virtual IAnnotationSource& Annotations() = 0;

  // --- the frame's state ---
  // The open title and its title index; nullptr and -1 when none is open.
  virtual CTitle* Title() = 0;
  virtual int TitleIndex() const = 0;
  virtual int CurrentChapter() const = 0;
  virtual void SetCurrentChapter(int chapter) = 0;
  // The frame's previous chapter command: loads chapter - 1 into the view.
  virtual void PreviousChapter() = 0;
  virtual ResolvedTarget ResolveLinkTarget(const CLinkRec& link) = 0;
  // The catalogue title at titleIndex was found changed on disk while the
  // view read it (the user has been told): the frame opens it again or
  // closes it. Called later, from the message loop, not from inside a load.
  virtual void TitleChangedOnDisk(int /*titleIndex*/) {}
  // Opens the title if needed, loads the chapter into the view and goes to
  // the offset, leaving the jump-back history as it is (the caller keeps
  // it); false when no title is shown. Throws TitleOpenFailure
  // (titles/title_failure.h, not yet shown) when the title cannot be
  // opened, memory shortage included (the view keeps what it showed).
  virtual bool ShowPlace(const std::u16string& titleName, const std::u16string& chapterName, int chapter,
                         long offset) = 0;
  // Copy mode, its first-copy flag and the Copy command (which turns copy
  // mode off when it is on).
  virtual bool CopyMode() const = 0;
  virtual bool FirstCopy() const = 0;
  virtual void ClearFirstCopy() = 0;
  virtual void CopyCommand() = 0;
  // The current text search; nullptr when none is going on.
  virtual ISearchHitSink* SearchResults() { return nullptr; }
  // The `ActionButton` preference: 1 (the default) makes Up and Down page.
  virtual int ActionButton() = 0;
  // Makes the view the active view and gives it the keyboard focus.
  virtual void ActivateView() = 0;

  // --- dialogs and other programs ---
  // The Annotation Properties dialog for an annotation record; true when
  // it ends with OK.
  virtual bool OpenAnnotation(uint32_t annotationId, int textWidth) = 0;
  // The image viewer on the image file for an anchor of the table.
  virtual void ShowImage(const std::string& imagePath, const std::vector<CAnchorRec>& anchors, int index) = 0;
  // Starts a program with a verb and parameters (UTF-8) in a normal
  // window; false when it could not be started.
  virtual bool StartProgram(const std::string& program, const std::string& verb,
                            const std::string& parameters) = 0;
  virtual IClipboard& Clipboard() = 0;
  // Shows the link list popup with the labels at the placement (screen
  // coordinates) and waits, letting messages run, until it hides; the
  // index of the label chosen, or -1 when it was dismissed.
  virtual int RunLinkListPopup(const std::vector<std::u16string>& labels, const platform::Rect& placement) = 0;
};

// The view's window: its context, repainting and its vertical scroll bar.
class IReaderWindow {
 public:
  virtual ~IReaderWindow() = default;
  // The context of the window's client area for measuring and hit tests
  // (it draws nothing); it lives as long as the window.
  virtual platform::IDeviceContext& DeviceContext() = 0;
  // The window's rectangle in screen coordinates.
  virtual platform::Rect WindowRect() = 0;
  // Repaints the whole client area later.
  virtual void Invalidate() = 0;
  // Repaints the rectangle of the client area later (with whatever else
  // is to be repainted by then).
  virtual void InvalidateRect(const platform::Rect& rect) = 0;
  // Moves the client area's pixels by dy (negative: up) and repaints only
  // the uncovered band.
  virtual void ScrollContents(int dy) = 0;
  virtual void SetScrollRange(int minimum, int maximum) = 0;
  virtual void SetScrollPos(int position) = 0;
  // Runs task once on the user-interface thread after about milliseconds,
  // unless the window is gone by then.
  virtual void CallLater(int milliseconds, std::function<void()> task) = 0;
};

}  // namespace quorvel::reader
