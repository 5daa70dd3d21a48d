// The Annotation Properties dialog's copy of a chapter, decoded with its
// markers and laid out by the rendering engine with the screen's fonts in
// the typography's look (the face, body size and theme the page is read
// in): how the annotation dialog (notes/qt) reaches the engine without
// depending on it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "notes/qt/annotation_dialog.h"
#include "titles/annotation_source.h"
#include "titles/title.h"
#include "titles/title_lookup.h"
#include "view/render/chapter_layout.h"
#include "view/render/typography.h"

namespace quorvel {

class LaidOutAnnotationChapter final : public IAnnotationChapter {
 public:
  // Decodes chapter of title (with lookup and annotations) and lays it out
  // at textWidth (at least 40 pixels). A chapter that cannot be decoded
  // leaves IsLaidOut() false with the reason in Failure(), for the caller
  // to show; memory shortage does the same.
  LaidOutAnnotationChapter(CTitle& title, uint16_t chapter, ITitleLookup& lookup, IAnnotationSource& annotations,
                           render::Typography& typography, int textWidth);

  bool IsLaidOut() const override { return chapter_ != nullptr; }
  // Why the chapter was not laid out ("" when it was, or nothing to tell).
  const std::string& Failure() const { return failure_; }
  std::vector<long> LineStarts() const override;
  std::vector<uint16_t> MarkerOffsets() const override;
  std::vector<uint32_t> AnnotationIds() const override;
  int Width() const override { return width_; }
  int LineHeight() const override { return lineHeight_; }
  int LineCount() const override;
  platform::Colour Background() const override { return typography_.Look().theme.background; }
  platform::Colour Foreground() const override { return typography_.Look().theme.text; }
  void PaintLine(platform::IDeviceContext& dc, int line, int y) override;

 private:
  render::Typography& typography_;
  int width_;
  int lineHeight_ = 14;
  std::unique_ptr<render::LaidOutChapter> chapter_;
  std::string failure_;
};

}  // namespace quorvel
