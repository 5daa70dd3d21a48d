// Adding a chapter to a title's favourites file and removing an entry:
// the reader's Add to Favorites and the navigator's remove icon.
//
// Both work on the file the title names (CTitle::GetFavoritesPath) as it
// is on disk, checked whole before anything is changed (a file that is not
// of the layout of notes/favorites_file.h is reported and left alone, never
// replaced), write the new content to a file beside it and move that over
// the old one, so a crash or a full disk leaves the old file whole. They
// hold the title's favourites file lock exclusively from reading the file
// to reloading the title's favourites lists (IndexLists::ReloadFavorites).
//
// Messages go to ui: the full list ("Maximum number of favorites entries
// exceeded. Item not added.", no caption), a damaged file, a name the
// device's code page cannot hold, a file error (the platform's error
// report). An empty or duplicate name and an index out of range fail
// without a message. User-interface thread.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/user_interface.h"
#include "titles/title.h"

namespace quorvel {

inline constexpr char kFavoritesFullMessage[] = "Maximum number of favorites entries exceeded. Item not added.";

// Adds an entry named chapterName leading to chapterNumber (counted from
// 1); the first one creates the file. True when the file was written.
bool AddFavorite(CTitle& title, std::u16string_view chapterName, uint16_t chapterNumber,
                 platform::IUserInterface& ui);

// Removes entry index of the sorted list. True when the file was written.
bool RemoveFavorite(CTitle& title, int64_t index, platform::IUserInterface& ui);

}  // namespace quorvel
