// The title source language (.qts): a small line-oriented text format that
// describes a title for TitleWriter. The README's "The title source
// language" section is its reference.
//
// Lines whose first non-blank character is '%' are comments. A line that
// starts with a backslash and the name of a line command ("\title Atlas",
// "\chapter One") is that command, its argument the rest of the line.
// Header commands come first; then the contents: books and sections opened
// by \book and \section and closed by \end (those still open at the end of
// the source close there), chapters started by \chapter, and the line
// commands that shape a chapter's paragraphs (alignment, indents, items,
// rules) or add index entries and favourites. Other lines are the current
// chapter's text: paragraphs separated by blank lines, their lines joined
// with single spaces, with inline markup (maker/source_text.h).
//
// Links, index entries and favourites may name chapters that come later;
// a link's or entry's target must exist in the chapter it names.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "maker/title_description.h"

namespace quorvel::maker {

// Reads a file that the source names (\introimage), given as written in
// the source; throws SourceError or any std::exception, whose text is
// reported with the line.
using SourceFileReader = std::function<std::vector<uint8_t>(const std::string& name)>;

// Throws SourceError (maker/source_error.h) with the line of the first
// fault. Without readFile, sources that name files are refused.
TitleDescription ParseTitleSource(std::string_view source, const SourceFileReader& readFile = {});

}  // namespace quorvel::maker
