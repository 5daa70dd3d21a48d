// The Annotation Properties dialog on Qt Widgets over AnnotationModel:
// "Note:" and its box, the "Insert Where" preview of three lines of the
// chapter with the chosen one inverted, UP and DOWN, "Add Bookmark" (new
// annotations) or "Delete" (existing ones), the cancel button at the top
// right; OK saves.
//
// The dialog shows its own copy of the chapter (markers included), laid
// out by the reader's engine behind IAnnotationChapter, and hands the
// model its line starts and markers. Runs modally over parent (may be
// null) and returns the model's result (1 saved or deleted, 2 cancelled).
// Object names for tests: "note", "up", "down", "addBookmark", "delete",
// "ok", "cancel", "preview".
#pragma once

#include <QWidget>
#include <cstdint>
#include <vector>

#include "notes/annotation_model.h"
#include "platform/graphics.h"
#include "titles/title.h"

namespace quorvel {

// The dialog's copy of the model's chapter, decoded and laid out at Width()
// by whoever runs the dialog (the reader, with its engine, and the face,
// size and colours the page is read in).
class IAnnotationChapter {
 public:
  virtual ~IAnnotationChapter() = default;
  // False when the chapter could not be decoded: the preview stays empty.
  virtual bool IsLaidOut() const = 0;
  virtual std::vector<long> LineStarts() const = 0;
  virtual std::vector<uint16_t> MarkerOffsets() const = 0;
  virtual std::vector<uint32_t> AnnotationIds() const = 0;
  virtual int Width() const = 0;
  virtual int LineHeight() const = 0;
  virtual int LineCount() const = 0;
  // The page's background and text colours, which the preview is drawn in.
  virtual platform::Colour Background() const = 0;
  virtual platform::Colour Foreground() const = 0;
  // Paints line (0-based, < LineCount()) with its left edge at x 1, top at
  // y, onto a band already in Background(): pixels beside its glyphs stay
  // as they are, so the descenders of the line above are kept.
  virtual void PaintLine(platform::IDeviceContext& dc, int line, int y) = 0;
};

int RunAnnotationDialog(AnnotationModel& model, IAnnotationChapter& chapter, CTitle& title, QWidget* parent);

}  // namespace quorvel
