// The HTML of a book's chapters and index lists, shared by the EPUB's
// XHTML files and the one-file HTML export, and the style sheet they use.
//
// Styles, colours, alignment, indents, rules, numbers and notes become
// elements with the classes of kBookCss and inline colours; links become
// <a href> for places and web addresses. A link to a title that is not in
// the book is plain text, as the reader shows it (its link look dropped,
// the other title's name as its tooltip); other links that lead nowhere
// keep their look in an "unlinked" span. Automatic numbers are plain, as
// in the reader.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "export/book.h"
#include "export/xml_writer.h"

namespace quorvel::exporter {

// Callbacks that tell the writer how this output names things.
struct HtmlNames {
  // The href of a place (kPlace) or of a chapter start.
  std::function<std::string(const LinkDestination&)> placeHref;
  // The src of picture `record` of title t, or nothing when it has none.
  std::function<std::optional<std::string>(size_t t, uint32_t record)> pictureSrc;
  // The alt text of picture `record` of title t.
  std::function<std::string(size_t t, uint32_t record)> pictureAlt;
};

// <section id=chapter.id> with the chapter's heading (level 1-6) and blocks.
void WriteChapter(XmlWriter& xml, size_t t, const BookChapter& chapter, int headingLevel, const HtmlNames& names);

// <section id=list.id> with the list's name as heading and its entries
// (those of `entries`) as a list of links; `written`, when given, is
// called after each entry (so a long list can go out in pieces).
void WriteIndexList(XmlWriter& xml, const IndexListPage& list, const IndexEntries& entries, int headingLevel,
                    const HtmlNames& names, const std::function<void()>& written = {});

// The entries at the positions `which` (ascending), in that order, as a
// <ul> of links (nothing when which is empty).
void WriteIndexEntries(XmlWriter& xml, const IndexEntries& entries, const std::vector<size_t>& which,
                       const HtmlNames& names);

// The title's cover: picture (when it has one), caption and introduction.
void WriteCover(XmlWriter& xml, const BookTitle& title, const std::optional<std::string>& pictureSrc);

// The style sheet (no '<', '>' or '&', so it stands in HTML and XML alike).
extern const char kBookCss[];

// A picture's alt text: "Picture K of TITLE", K counting the title's
// pictures by record from 1 (a missing picture: "Picture of TITLE").
std::string PictureAlt(const BookTitle& title, uint32_t record);

// A heading element name for a level, h1-h6 (deeper levels give h6).
std::string HeadingName(int level);

}  // namespace quorvel::exporter
