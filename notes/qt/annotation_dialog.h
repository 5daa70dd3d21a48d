// The Annotation Properties dialog on Qt Widgets over AnnotationModel:
// "Note:" and its box, the "Insert Where" preview of three lines of the
// chapter with the chosen one inverted, UP and DOWN, "Add Bookmark" (new
// annotations) or "Delete" (existing ones), the cancel button at the top
// right; OK saves.
//
// The dialog decodes its own copy of the chapter (markers included) from
// title with lookup and annotations, lays it out at textWidth with the
// screen's fonts and hands the model its line starts and markers. Runs
// modally over parent (may be null) and returns the model's result (1
// saved or deleted, 2 cancelled). Object names for tests: "note", "up",
// "down", "addBookmark", "delete", "ok", "cancel", "preview".
#pragma once

#include <QWidget>

#include "notes/annotation_model.h"
#include "titles/annotation_source.h"
#include "titles/title.h"
#include "titles/title_lookup.h"
#include "view/render/typography.h"

namespace quorvel {

int RunAnnotationDialog(AnnotationModel& model, CTitle& title, ITitleLookup& lookup, IAnnotationSource& annotations,
                        render::Typography& typography, int textWidth, QWidget* parent);

}  // namespace quorvel
