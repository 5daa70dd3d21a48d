// The lock that keeps readers of a title's favourites file apart from its
// writer within the process. Writers in other processes (qtitle, another
// reader) are kept apart by the lock the file system holds across
// processes (IFileSystem::LockWriters), which the writer takes inside this
// one, from reading the file to replacing it.
//
// One per title (CTitle::GetFavoritesFileLock). Whoever reads the
// favourites lists through a file of its own (the navigator's workers)
// holds it shared from opening the file until closing it. The writer
// (adding or removing a favourite) holds it exclusively while it rewrites
// the file and brings the title's lists up to date
// (IndexLists::ReloadFavorites, which does not take it). Nothing holds it
// while waiting for another thread to end, and the index lists never take
// it themselves, so their own lock may be taken inside it.
#pragma once

#include <shared_mutex>

namespace quorvel {

using FavoritesFileLock = std::shared_mutex;

}  // namespace quorvel
