// Dialog captions that are never cut: widens a dialog to its caption.
#pragma once

#include <QWidget>

namespace quorvel {

// Makes the dialog at least wide enough for its whole caption in the title
// bar's font, with room for the title bar's buttons.
void FitCaption(QWidget& dialog);

}  // namespace quorvel
