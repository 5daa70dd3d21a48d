// Window captions that are never cut: how wide a window must be for the
// title bar to show its whole caption, and making it so.
#pragma once

#include <QWidget>

namespace quorvel::platform {

// The width window needs for its caption: the caption's text in the title
// bar's font, plus room for the frame's buttons (close, maximise, minimise,
// the window menu's icon) and its edges.
int CaptionWidth(const QWidget& window);

// Makes window at least CaptionWidth wide: its minimum width, or, for a
// message box (which fixes its own size from its layout when it shows), a
// strut across its layout. Calling it again adds nothing unless the
// caption has grown.
void FitCaption(QWidget& window);

}  // namespace quorvel::platform
