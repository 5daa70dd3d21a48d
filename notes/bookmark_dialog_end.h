// How one of the bookmark dialogs has ended, as its UI-free model decides
// it; the widget closes itself with the matching code.
#pragma once

namespace quorvel {

enum class BookmarkDialogEnd { kOpen, kOk, kCancel };

}  // namespace quorvel
