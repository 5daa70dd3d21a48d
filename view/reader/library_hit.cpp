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
  size_t n = 0;
  while (n < rest.size() && n < kSearchPatternMaxChars) {
    const unsigned char c = static_cast<unsigned char>(rest[n]);
    const bool letter = c >= 0x80 || (c >= '0' && c <= '9') || ((c | 0x20) >= 'a' && (c | 0x20) <= 'z');
    if (!letter) break;
    ++n;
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
