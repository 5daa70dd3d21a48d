/*
 * Decodes and lays out one chapter in the constructor, at a width that then stays fixed; later
 * calls read that result or paint one line of it. While chapter_ is null the lists are empty, the
 * line count is 0 and painting does nothing. The typography is held by reference, so it must
 * outlive the object.
 */
#include "view/qt/annotation_chapter.h"

#include <QPaintDevice>
#include <algorithm>
#include <new>

#include "platform/qt/qt_device_context.h"
#include "view/render/layout.h"
#include "view/render/paint.h"

namespace quorvel {

// A textWidth of 10 is raised to 40, and Width() then reports 40.
LaidOutAnnotationChapter::LaidOutAnnotationChapter(CTitle& title, uint16_t chapter, ITitleLookup& lookup,
                                                   IAnnotationSource& annotations, render::Typography& typography,
                                                   int textWidth)
    : typography_(typography), width_(std::max(40, textWidth)) {
  platform::QtDeviceContext measure(static_cast<QPaintDevice*>(nullptr));
  lineHeight_ = render::GetLineHeight(typography_, measure);
  if (typography_.TakeMemoryShortage()) failure_ = render::kOutOfMemoryText;
  try {
    std::unique_ptr<CChapterContent> decoded = title.DecodeChapter(chapter, lookup, annotations);
    if (!decoded) {
      failure_ = title.LastError();
      return;
    }
    auto laidOut = std::make_unique<render::LaidOutChapter>(std::move(*decoded));
    // Face and size have to be set before LayoutChapter, which measures the text with them.
    laidOut->layout.styleFonts.face = typography_.Look().face;
    laidOut->layout.styleFonts.pointSize = typography_.BodyPoints();
    render::LayoutChapter(*laidOut, measure, width_);
    // Stored only after the layout has finished, so IsLaidOut() is not true for a half-made
    // chapter.
    chapter_ = std::move(laidOut);
  } catch (const std::bad_alloc&) {
    chapter_.reset();
  }
}

std::vector<long> LaidOutAnnotationChapter::LineStarts() const {
  std::vector<long> starts;
  if (chapter_)
    for (const render::CLineRec& line : chapter_->layout.lines) starts.push_back(line.start);
  return starts;
}

std::vector<uint16_t> LaidOutAnnotationChapter::MarkerOffsets() const {
  return chapter_ ? chapter_->markerOffsets : std::vector<uint16_t>{};
}

std::vector<uint32_t> LaidOutAnnotationChapter::AnnotationIds() const {
  return chapter_ ? chapter_->annotationIds : std::vector<uint32_t>{};
}

int LaidOutAnnotationChapter::LineCount() const { return chapter_ ? render::GetLineCount(*chapter_) : 0; }

void LaidOutAnnotationChapter::PaintLine(platform::IDeviceContext& dc, int line, int y) {
  if (!chapter_) return;
  // Taken anew for each line, so a changed theme shows without a new layout.
  chapter_->layout.theme = typography_.Look().theme;
  render::PaintLine(*chapter_, dc, line, 1, y, lineHeight_, width_);
}

}  // namespace quorvel
