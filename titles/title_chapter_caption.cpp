#include "titles/title.h"

namespace quorvel {

// GetChapterNames' fallback for a chapter the contents tree does not name:
// decode chapter k and take the caption the decode set (empty when the
// chapter has none). Fails when the chapter cannot be decoded.
//
// Not available until the chapter decoder exists: fails for now.
bool CTitle::CaptionFromDecodedChapter(int /*k*/, std::u16string& /*caption*/) { return false; }

}  // namespace quorvel
