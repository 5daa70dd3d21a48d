// DecodeChapter: a chapter of an open title as the reader shows it.
//
// Reads chapter record F + k, decompresses it through the content parser
// (titles/content_parser.h) and inserts one 0x07 marker per annotation of
// the chapter (titles/annotation_source.h), shifting later offsets to
// display positions. Sets the title's chapter caption: emptied first, then
// the caption the chapter carries.
//
// Failures return null with the text for the user in the title's
// LastError(): a file error, a title that changed on disk, and no memory
// to build the text or annotations that cannot be read (OutOfMemoryText).
//
// Runs on the calling thread; changes only its own objects and the title's
// chapter caption.
#pragma once

#include <memory>
#include <string>

#include "titles/annotation_source.h"
#include "titles/chapter_content.h"
#include "titles/title.h"
#include "titles/title_lookup.h"

namespace quorvel {

// Decodes chapter k (0 <= k < the chapter count) of an open title. lookup
// answers whether each link's target title is installed; annotations gives
// the chapter's markers. The caller owns the result.
std::unique_ptr<CChapterContent> DecodeChapter(CTitle& title, int k, ITitleLookup& lookup,
                                               IAnnotationSource& annotations);

// The report text when a chapter runs out of memory while it is decoded.
std::string OutOfMemoryText(const CTitle& title, int k);

// A caption as the title keeps it: each byte the character of that code.
std::u16string CaptionText(const std::string& bytes);

}  // namespace quorvel
