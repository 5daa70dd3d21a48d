// Text in title sources: UTF-8 turned into the device code page, and the
// inline markup of paragraphs turned into content stream codes.
//
// Inline markup: a backslash starts a command or an escape. "\\", "\{",
// "\}" and "\%" stand for the character itself; braces are otherwise kept
// for command arguments, so a bare one is an error. Commands ("\name",
// options in [brackets], arguments in {braces}) are looked up in a table
// (source_text.cpp); an unknown one is an error. The README's "The title
// source language" section lists them.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "maker/content_builder.h"
#include "titles/title_features.h"

namespace quorvel::maker {

// UTF-8 to Windows-1252. Throws SourceError(line) for malformed UTF-8, a
// character the code page lacks, or a control character; tabs become
// spaces.
std::string ToDeviceText(std::string_view utf8, int line);

// A paragraph's source text, its lines joined with single spaces, and the
// source line each joined line came from.
struct SourceSpan {
  std::string text;
  std::vector<std::pair<size_t, int>> lines;  // (offset in text, line), ascending

  void Append(std::string_view line, int number);
  // The source line of byte pos of text.
  int LineAt(size_t pos) const;
};

// What inline commands ask of the title being parsed. Each call may throw
// SourceError(line).
class InlineContext {
 public:
  virtual ~InlineContext() = default;
  virtual int Format() const = 0;
  TitleFeatures Features() const { return TitleFeatures::Of(Format()); }
  // Fills link's title, chapter and target fields (and, for format 4
  // without a kind given, its kind) from a \link's destination.
  virtual void ResolveLink(std::string_view destination, LinkSpec& link, int line) = 0;
  // A link target of the current chapter.
  virtual void AddTarget(const std::string& name, int line) = 0;
  // An entry for the current chapter in the list named `list` (empty: the
  // default list); returns the name of the link target to put here.
  virtual std::string AddIndexEntry(const std::string& list, const std::string& name, int line) = 0;
  // The picture file (a PNG, named relative to the source's folder) as a
  // record of the title's picture file; returns its record number. The
  // same file named again gives the same record.
  virtual uint16_t AddPicture(const std::string& file, int line) = 0;
};

// Writes the paragraph's text and markup to out. Throws SourceError with
// the line of the fault.
void WriteInlineText(const SourceSpan& span, ContentBuilder& out, InlineContext& context);

// A piece of source text in braces starting at text[pos] == '{': its
// content, escapes kept, and the position after the closing brace.
// Throws SourceError(line) when the brace is not closed.
std::pair<std::string_view, size_t> BracedArgument(std::string_view text, size_t pos, int line);

// Text without commands (escapes allowed) in the device code page; what
// names the text in errors ("link text", "index entry").
std::string PlainArgument(std::string_view utf8, int line, const char* what);

}  // namespace quorvel::maker
