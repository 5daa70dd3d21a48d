// What the Bookmarks dialog needs of the reader's main frame.
#pragma once

#include <optional>
#include <string>

namespace quorvel {

class IBookmarkFrame {
 public:
  virtual ~IBookmarkFrame() = default;
  // The open title's name; none when no title is open.
  virtual std::optional<std::u16string> OpenTitleName() const = 0;
  // Goes to the place: the title found by its exact name (the open one, or
  // a catalogue title, which is opened), the chapter shown and scrolled to
  // offset. False when no title of that name is known; a title that cannot
  // be opened throws TitleOpenFailure (titles/title_failure.h) with the
  // reason, not yet shown.
  virtual bool GoToPlace(const std::u16string& titleName, const std::u16string& chapterName, int chapter,
                         long offset) = 0;
  // Clears the reader view's jump-back history.
  virtual void ClearPositions() = 0;
};

}  // namespace quorvel
