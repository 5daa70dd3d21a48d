// Dialog captions that are never cut: widens a dialog to its caption.
#pragma once

#include <QWidget>

namespace quorvel {

// Makes the dialog at least wide enough for its whole caption in the title
// bar's font, with room for the title bar's buttons. A message box, which
// sizes itself, gets the room inside its own layout.
void FitCaption(QWidget& dialog);

// From now on every dialog and message box of the application is fitted
// to its caption as it is shown. Call once, after the QApplication exists.
void FitEveryCaption();

}  // namespace quorvel
