#include "view/reader/library_hit.h"

#include <algorithm>

#include "platform/code_page.h"
#include "view/reader/main_frame.h"
#include "view/reader/reader_view_hits.h"

namespace quorvel::reader {

std::u16string HitTextAt(std::string_view text, uint32_t position, const std::u16string& hitText) {
  if (position >= text.size()) return {};
  const std::string_view rest = text.substr(position);
  const std::string wanted = SearchPattern(hitText);
  if (!wanted.empty() && rest.size() >= wanted.size() && SearchPattern(platform::AnsiToWide(rest.substr(0, wanted.size()))) == wanted) {
    return platform::AnsiToWide(rest.substr(0, wanted.size()));
  }
  // The word there: up to a space, a code or a punctuation mark.
  const auto isLetter = [](unsigned char c) {
    return c >= 0x80 || (c >= '0' && c <= '9') || ((c | 0x20) >= 'a' && (c | 0x20) <= 'z');
  };
  size_t n = 0;
  while (n < rest.size() && n < kSearchPatternMaxChars && isLetter(static_cast<unsigned char>(rest[n]))) ++n;
  // A style code inside the word ("ar" in bold, then "chiver"): the part
  // before it is no word of its own, and marking it would mark it wherever
  // it occurs; nothing is marked then.
  if (n + 1 < rest.size() && static_cast<unsigned char>(rest[n]) < 0x20 &&
      isLetter(static_cast<unsigned char>(rest[n + 1]))) {
    return {};
  }
  return platform::AnsiToWide(rest.substr(0, n));
}

bool ShowLibraryHit(CMainFrame& frame, const LibraryHitPlace& place) {
  CReaderView& view = frame.View();
  const bool remember = view.HasChapter();
  const CPositionRec left = view.CurrentPosition();
  // The file first: two titles may share a name (a book imported and
  // installed too); the name finds the title when the file is not listed.
  if (!place.file.empty()) frame.SelectTitleFile(place.file);
  if (!frame.ShowPlace(place.titleName, place.chapterName, place.chapter, place.hitText.empty() ? place.position : 0)) {
    return false;
  }
  if (!place.hitText.empty() && view.HasChapter() && frame.Title() != nullptr) {
    // The names the title gives the chapter, as the view's other loads take them.
    std::u16string titleName, chapterName;
    frame.Title()->GetChapterNames(place.chapter, titleName, chapterName);
    const std::u16string text = HitTextAt(view.Chapter()->TextView(), place.position, place.hitText);
    if (!text.empty()) {
      const std::shared_ptr<CSearchResults> results = frame.StartSearch(text);
      if (view.LoadChapter(frame.TitleIndex(), place.chapter, place.titleName, chapterName, true, true) &&
          results->Count() > 0) {
        // The recorded hit at the place, else the first after it, else the last.
        int chosen = results->Count() - 1;
        for (int i = 0; i < results->Count(); ++i) {
          if (results->UnmarkedPosition(i) >= static_cast<long>(place.position)) {
            chosen = i;
            break;
          }
        }
        frame.SetCurrentChapter(place.chapter);
        view.ShowHit(results->GetHit(chosen)->position);
      } else {
        frame.DiscardSearch();
        view.GoToOffset(place.position);
      }
    } else {
      view.GoToOffset(place.position);
    }
  }
  if (remember) view.PushPosition(left);
  frame.ViewStateChanged();
  return true;
}

}  // namespace quorvel::reader
