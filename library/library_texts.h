// The title library's fixed texts, exactly as the user sees them.
#pragma once

namespace quorvel {

// The caption of the library's message boxes.
inline constexpr char kLibraryCaption[] = "Quorvel Reader";

inline constexpr char kOpenTitleHint[] = "Click a title to open it, or the icon to search the device for title folders";
inline constexpr char kUpdateLibraryQuestion[] =
    "Update library to show all titles on Handheld and Expansion cards.";
// Removed by the library update when present.
inline constexpr char kReaderDebugFile[] = "\\My Documents\\reader_debug.txt";

inline constexpr char kNoPathToStoreTitle[] = "No path to store title in.";
inline constexpr char kSelectPathOrCancel[] = "Please select a path or cancel.";

// String resource 140.
inline constexpr int kDeleteTitleQuestionId = 140;
inline constexpr char kDeleteTitleQuestion[] = "Delete this title from your device?";

// The platform's flag that makes the second button the default one.
inline constexpr unsigned kMbDefButton2 = 0x100;

}  // namespace quorvel
