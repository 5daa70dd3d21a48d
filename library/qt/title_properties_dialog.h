// The Title Properties dialog on Qt Widgets: the title's name, chapters and
// size in bold, OK and Delete. Runs modally over parent (may be null) while
// the model is open; Delete ends it when the model has deleted the title.
#pragma once

#include <QWidget>

#include "library/title_properties_model.h"

namespace quorvel {

void RunTitlePropertiesDialog(TitlePropertiesModel& model, QWidget* parent);

}  // namespace quorvel
