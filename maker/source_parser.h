// The title source language (.qts): a small line-oriented text format that
// describes a title for TitleWriter. The README's "The title source
// language" section is its reference.
//
// Lines whose first non-blank character is '%' are comments. A line that
// starts with a backslash and the name of a line command ("\title Atlas",
// "\chapter One") is that command, its argument the rest of the line.
// Header commands come first; then the contents: books and sections opened
// by \book and \section and closed by \end (those still open at the end of
// the source close there), chapters started by \chapter. Other lines are
// the current chapter's text: paragraphs separated by blank lines, their
// lines joined with single spaces, with inline markup (maker/source_text.h).
#pragma once

#include <string_view>

#include "maker/title_description.h"

namespace quorvel::maker {

// Throws SourceError (maker/source_error.h) with the line of the first
// fault.
TitleDescription ParseTitleSource(std::string_view source);

}  // namespace quorvel::maker
