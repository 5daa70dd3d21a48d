// Adding a chapter to a title's favourites file and removing an entry:
// what the reader's Add to Favorites and the navigator's remove icon do to
// the file (notes/favorites_model.h runs them with their questions and
// messages; qtitle favorite runs them from the command line).
//
// Both work on the file the title names (CTitle::GetFavoritesPath) as it
// is on disk, checked whole before anything is changed (a file that is not
// of the layout of titles/favorites_file.h is refused and left alone,
// never replaced), and replace it through platform/file_replacement.h, so
// a crash or a full disk leaves the old file whole. From reading the file
// to replacing it they hold the lock its writers share across processes
// (IFileSystem::LockWriters), so that the reader and qtitle, or two qtitle
// runs, never lose each other's entries; within the process they hold the
// title's favourites file lock exclusively until the title's favourites
// lists are reloaded (IndexLists::ReloadFavorites). A killed writer's
// temporary files are removed first.
//
// They show nothing: the result says what happened and carries the text
// the reader shows for a refusal. User-interface thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "titles/title.h"

namespace quorvel {

inline constexpr char kFavoritesFullMessage[] = "Maximum number of favorites entries exceeded. Item not added.";

// Why an add or a removal changed nothing.
enum class FavoriteRefusal {
  kNone,            // the file was written
  kEmptyName,       // no chapter name (the reader says nothing)
  kListed,          // an entry of that name is there already (nothing said)
  kNoSuchEntry,     // the index is not one of the list's (nothing said)
  kUnstorableName,  // a character the device's code page or a stored name cannot hold
  kFull,            // kFavoritesFullMessage, in a box without caption
  kNoFavoritesFile, // the title's path gives no favourites file
  kDamaged,         // the file is not a favourites file; left as it is
  kFileError,       // reading, locking or writing failed (the platform's report)
};

struct FavoriteChange {
  FavoriteRefusal refusal = FavoriteRefusal::kNone;
  // What the reader shows for the refusal, once; empty when it shows
  // nothing. kFull is shown without caption, the others as error reports.
  std::string message;

  bool Changed() const { return refusal == FavoriteRefusal::kNone; }
};

// Adds an entry named chapterName leading to chapterNumber (counted from
// 1); the first one creates the file.
FavoriteChange AddFavorite(CTitle& title, std::u16string_view chapterName, uint16_t chapterNumber);

// Removes entry index of the sorted list.
FavoriteChange RemoveFavorite(CTitle& title, int64_t index);

}  // namespace quorvel
