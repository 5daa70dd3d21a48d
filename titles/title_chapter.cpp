#include "titles/annotation_source.h"
#include "titles/decode_chapter.h"
#include "titles/title.h"
#include "titles/title_lookup.h"

namespace quorvel {

const CChapterInfo* CTitle::FindChapterInfo(uint16_t k) const {
  if (contents_.empty()) return nullptr;
  return quorvel::FindChapterInfo(*contents_.front(), k);
}

bool CTitle::GetChapterNames(int k, std::u16string& titleName, std::u16string& chapterName) {
  if (!IsOpen()) return false;
  titleName = name_;
  if (k >= 0 && k <= UINT16_MAX) {
    if (const CChapterInfo* chapter = FindChapterInfo(static_cast<uint16_t>(k))) {
      chapterName = chapter->GetName();
      return true;
    }
  }
  std::u16string caption;
  if (!CaptionFromDecodedChapter(k, caption)) return false;
  chapterName = std::move(caption);
  return true;
}

bool CTitle::ReadChapterRecord(int k, std::vector<uint8_t>& record) {
  if (!IsOpen()) return Fail(path_ + " is not open.");
  if (k < 0 || k >= chapterCount_) {
    return Fail("Chapter " + std::to_string(k) + " of " + path_ + " does not exist (the title has " +
                std::to_string(chapterCount_) + " chapters).");
  }
  if (HasChangedOnDisk()) return Fail(ChangedOnDiskText());
  try {
    auto file = fs_.OpenRead(path_);
    record = ReadRecord(*file, static_cast<uint16_t>(firstChapterRecord_ + k));
    file->Close();
  } catch (const platform::FileError& e) {
    return Fail(e.what());
  } catch (const std::bad_alloc&) {
    return Fail("Not enough memory to read chapter " + std::to_string(k) + " of " + path_ + ".");
  }
  return true;
}

bool CTitle::DecompressChapter(int k, IContentSink& sink, DecompressResult* result) {
  std::vector<uint8_t> record;
  if (!ReadChapterRecord(k, record)) return false;
  const DecompressResult r = GetPhraseDecoder().Decompress(dictionary_, record, sink);
  if (result) *result = r;
  return true;
}

// GetChapterNames' fallback for a chapter the contents tree does not name:
// decode chapter k and take the caption the decode set (empty when the
// chapter has none). Fails when the chapter cannot be decoded. Links and
// annotations play no part in the caption, so none are looked up.
bool CTitle::CaptionFromDecodedChapter(int k, std::u16string& caption) {
  AnyTitleInstalled lookup;
  NoAnnotations annotations;
  if (!quorvel::DecodeChapter(*this, k, lookup, annotations)) return false;
  caption = chapterCaption_;
  return true;
}

}  // namespace quorvel
