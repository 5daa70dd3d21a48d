/*
 * Decodes one chapter in a fixed order: read the record, run it through the phrase decoder into a
 * ContentParser, keep the caption, then insert the annotation markers. A bad_alloc while the
 * content is built becomes a null result with a message left in the title.
 */
#include "titles/decode_chapter.h"

#include <new>

#include "titles/content_parser.h"

namespace quorvel {

std::string OutOfMemoryText(const CTitle& title, int k) {
  return "Not enough memory to load chapter " + std::to_string(k) + " of " + title.GetPath() + ".";
}

std::u16string CaptionText(const std::string& bytes) {
  std::u16string text;
  text.reserve(bytes.size());
  // The step through uint8_t prevents sign extension where char is signed: 0xE9 becomes 0x00E9,
  // not 0xFFE9.
  for (char c : bytes) text += static_cast<char16_t>(static_cast<uint8_t>(c));
  return text;
}

std::unique_ptr<CChapterContent> DecodeChapter(CTitle& title, int k, ITitleLookup& lookup,
                                               IAnnotationSource& annotations) {
  // Done before the read, so that a failed one does not leave the previous chapter's caption.
  title.SetChapterCaption({});
  std::vector<uint8_t> record;
  if (!title.ReadChapterRecord(k, record)) return nullptr;  // LastError() set by the title

  std::unique_ptr<CChapterContent> content;
  try {
    content = std::make_unique<CChapterContent>();
  } catch (const std::bad_alloc&) {
    title.Fail(OutOfMemoryText(title, k));
    return nullptr;
  }
  const uint16_t chapter = static_cast<uint16_t>(k);
  content->chapterNumber = static_cast<uint16_t>(chapter + 1);

  auto outOfMemory = [&]() -> std::unique_ptr<CChapterContent> {
    title.Fail(OutOfMemoryText(title, k));
    return nullptr;
  };
  try {
    ContentParser parser(*content, title.Features(), chapter, lookup);
    title.GetPhraseDecoder().Decompress(record, parser);
    title.SetChapterCaption(CaptionText(parser.Caption()));
    // The compressed bytes have been used; freeing them leaves more memory for the annotations.
    record.clear();
    record.shrink_to_fit();

    std::vector<AnnotationMark> marks;
    if (!annotations.ReadChapterAnnotations(title.GetName(), chapter, marks)) return outOfMemory();
    InsertAnnotationMarkers(*content, marks);
  } catch (const std::bad_alloc&) {
    return outOfMemory();
  }
  return content;
}

std::unique_ptr<CChapterContent> CTitle::DecodeChapter(int k, ITitleLookup& lookup,
                                                       IAnnotationSource& annotations) {
  // Qualified, because the plain name would find this member and not the free function.
  return quorvel::DecodeChapter(*this, k, lookup, annotations);
}

}  // namespace quorvel
