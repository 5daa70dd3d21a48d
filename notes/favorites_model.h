// The reader's favourites commands as its windows run them: Add to
// Favorites (after the frame's own question) and the navigator's remove
// icon, which asks kRemoveFavoriteQuestion first. The file changes
// through AddFavorite and RemoveFavorite (notes/favorites.h); what they
// refuse is shown once through the user-interface service, after the
// file's locks are let go, with the reader's texts: the full list in a box
// without caption, the others as error reports, a refusal the reader keeps
// quiet about (a name listed already, an entry gone) not at all.
// User-interface thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "notes/favorites.h"
#include "platform/user_interface.h"

namespace quorvel {

// Asked before the favourites list's remove icon removes an entry.
inline constexpr char kRemoveFavoriteQuestion[] =
    "Are you sure you wish to remove this item from your favorites list?";

class FavoritesModel {
 public:
  // caption is the program's, for the remove question. title and ui must
  // outlive the model.
  FavoritesModel(CTitle& title, platform::IUserInterface& ui, std::string caption);

  // Adds the chapter (number counted from 1) under chapterName. True when
  // the file changed.
  bool Add(std::u16string_view chapterName, uint16_t chapterNumber);
  // Asks whether to remove entry index of the sorted list; on Yes removes
  // it. True when the file changed.
  bool Remove(int64_t index);

 private:
  bool Report(const FavoriteChange& change);

  CTitle& title_;
  platform::IUserInterface& ui_;
  std::string caption_;
};

}  // namespace quorvel
