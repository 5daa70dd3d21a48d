// The reader's start-up up to the first screen of text: the single-copy
// check, the start-up picture and the open flow on an existing frame.
//
// The single-copy guard is a named lock held for the life of the process
// (the Qt reader uses a lock file) and a way to bring the running copy's
// window to the front. Used on the user-interface thread.
#pragma once

#include <string>

#include "platform/single_copy.h"
#include "view/reader/engine.h"

namespace quorvel::reader {

class CMainFrame;

inline constexpr const char* kReaderMutexName = "QuorvelReaderMutex";
inline constexpr const char* kReaderAppName = "QuorvelReader.exe";
inline constexpr const char* kReaderCompanyKey = "Vorlane Technologies";
inline constexpr int kReaderRecentFiles = 4;

// The About dialog.
inline constexpr const char* kAboutCaption = "About Quorvel Reader";
inline constexpr const char* kAboutProductLine = "Quorvel Reader for the desktop";
inline constexpr const char* kAboutVersionLine = "Version 6.01.16";

// What the reader's page says while no title is open (the device holds
// none, or none was chosen).
inline constexpr const char* kNoTitleText =
    "No title is open.\n\n"
    "To add titles:\n"
    "\u2022 File > Open File\u2026 reads a title file from anywhere on this computer.\n"
    "\u2022 File > Receive takes a title sent from another reader.\n"
    "\u2022 Shelvane, the desktop title manager, copies titles onto this device.\n\n"
    "File > Open lists the titles of the device's title folders.";

using platform::ISingleCopyGuard;

// Whether this start may go on: the lock is ours, or another copy holds it
// but shows no window captioned "Quorvel Reader" (that copy is then left
// alone). When that window is found it comes to the front and this start
// ends, without a message.
bool CheckSingleCopy(ISingleCopyGuard& guard);

// The bare file name of a command-line argument: what follows its last
// backslash or slash.
std::string RequestedFileName(const std::string& commandLineFile);

}  // namespace quorvel::reader
