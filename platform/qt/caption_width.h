// Window captions that are never cut: how wide a window must be for the
// title bar to show its whole caption.
#pragma once

#include <QWidget>

namespace quorvel::platform {

// The width window needs for its caption: the caption's text in the title
// bar's font, plus room for the frame's buttons (close, maximise, minimise,
// the window menu's icon) and its edges.
int CaptionWidth(const QWidget& window);

// Raises window's minimum width to CaptionWidth when it is less.
void FitCaption(QWidget& window);

}  // namespace quorvel::platform
