// The time to the main window's first painted frame, made repeatable: with
// QUORVEL_FIRST_FRAME_EXIT=1 the reader writes "first-frame-ms N" (from
// MarkProgramStart to the end of the window's first paint) on standard
// error and ends the process with 0 at once. Without the variable nothing is installed.
#pragma once

#include <QWidget>

namespace quorvel {

// Call first thing in main: the start the figure counts from.
void MarkProgramStart();

// Watches window for its first paint when QUORVEL_FIRST_FRAME_EXIT is set.
void WatchFirstFrame(QWidget& window);

}  // namespace quorvel
