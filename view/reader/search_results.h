// The current text search's hits: CSearchResults holds, in the order found,
// every occurrence recorded while chapters were loaded with hit recording,
// the current hit and the search text. The frame holds at most one; the
// Find Text windows step through it. User-interface thread only.
#pragma once

#include <string>
#include <vector>

#include "view/reader/engine.h"
#include "view/reader/reader_view_frame.h"

namespace quorvel::reader {

// One occurrence: 8-bit title and chapter names (at most 31 characters),
// title index, chapter number and the position in the marked text.
using CSearchHit = SearchHitPlace;

class CSearchResults : public ISearchHitSink {
 public:
  explicit CSearchResults(std::u16string searchText) : text_(std::move(searchText)) {}

  // ---- ISearchHitSink ----
  std::u16string SearchText() const override { return text_; }
  // Appends a hit; the current hit stays.
  void AddHit(const CSearchHit& hit) override { hits_.push_back(hit); }

  int Count() const { return static_cast<int>(hits_.size()); }
  // -1 before the first hit is shown.
  int Current() const { return current_; }
  // Hit i, made current; nullptr (current unchanged) when there is none.
  const CSearchHit* GetHit(int i);
  // The hit after the current one, or before it; nullptr when there is none.
  const CSearchHit* Next();
  // Where hit i (< Count()) lies in its chapter's text without marking:
  // its position less the three codes of each earlier hit of its chapter.
  long UnmarkedPosition(int i) const;
  const CSearchHit* Previous();

 private:
  std::u16string text_;
  std::vector<CSearchHit> hits_;
  int current_ = -1;
};

}  // namespace quorvel::reader
