// The reader's help: a window of its own (not modal) with the help text,
// over the frame window. One help window per parent: asking again brings it
// to the front.
#pragma once

#include <QWidget>

namespace quorvel::reader {

inline constexpr const char* kHelpCaption = "Quorvel Reader Help";

// The help text, HTML: the commands, the keys, the taps and the title folders.
const char* ReaderHelpText();

// Shows (or raises) the help window of parent and returns it.
QWidget* ShowHelpWindow(QWidget* parent);

}  // namespace quorvel::reader
