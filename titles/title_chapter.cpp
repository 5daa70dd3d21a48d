#include "titles/title.h"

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

}  // namespace quorvel
