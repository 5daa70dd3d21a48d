/*
 * Turns chapters, index lists and covers into HTML elements on an XmlWriter that the caller
 * supplies. A chapter goes down through its blocks to their items, and an item becomes a styled
 * run, a number, a link, a picture or a note. Link and note items carry a number that indexes the
 * chapter's own links and notes, while hrefs and picture sources come from the HtmlNames
 * callbacks, so the same code serves different outputs. The functions keep no state between calls,
 * and each closes the elements it opens, which keeps the caller's nesting intact. The class names
 * written here are the ones styled by kBookCss at the end.
 */
#include "export/html_body.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

namespace quorvel::exporter {
namespace {

// The mask keeps the number at six digits, so '#', the digits and the terminating null exactly
// fill the eight bytes: 0x00FF00 gives "#00FF00".
std::string HexColour(uint32_t rgb) {
  char s[8];
  std::snprintf(s, sizeof s, "#%06X", rgb & 0xFFFFFF);
  return s;
}

// The classes add up in the style sheet: "rule" draws the line, "double" a second one, and "third"
// or "half" narrows and centres it. An unlisted kind becomes a plain full-width rule.
const char* RuleClass(uint8_t kind) {
  switch (kind) {
    case 0xDE: return "rule third";
    case 0xDF: return "rule half";
    case 0xE0: return "rule double";
    case 0xE1: return "rule double third";
    case 0xE2: return "rule double half";
    default: return "rule";
  }
}

// A run; styles in `dropped` are left out.
void WriteRun(XmlWriter& xml, const Inline& run, uint8_t dropped) {
  const uint8_t style = run.style & ~dropped;
  // Unstyled text goes out bare, without a span around it.
  if (style == 0 && !run.hasColour) {
    xml.Text(run.text);
    return;
  }
  std::string cls;
  // Joins class names with single spaces, so a bold reversed run gets "b rev".
  auto add = [&](const char* c) { cls += cls.empty() ? c : std::string(" ") + c; };
  if (style & kRunBold) add("b");
  if (style & kRunItalic) add("i");
  if (style & kRunUnderline) add("u");
  if (style & kRunReverse) add("rev");
  xml.Start("span");
  if (!cls.empty()) xml.Attribute("class", cls);
  // The inline style wins over the class. For a reversed run the "rev" class still supplies the
  // white text, and just its black background is replaced.
  if (run.hasColour) {
    // Reverse shows the text white on the colour.
    xml.Attribute("style", std::string(style & kRunReverse ? "background-color:" : "color:") +
                               HexColour(run.colour));
  }
  xml.Text(run.text).End();
}

void WriteNote(XmlWriter& xml, const Note& note) {
  const bool bookmark = note.kind == Note::Kind::kBookmark;
  xml.Start("span").Attribute("class", bookmark ? "note bookmark" : "note annotation");
  // The label has a span of its own because the style sheet's ".note span" rule makes it bold,
  // apart from the note's text.
  xml.Element("span", bookmark ? "Bookmark: " : "Note: ");
  xml.Text(note.text);
  if (!note.detail.empty()) xml.Text(" \xE2\x80\x94 " + note.detail);
  if (!note.category.empty()) xml.Text(" (" + note.category + ")");
  xml.End();
}

// Writes one block's items. A link that cannot be followed is a span; one
// to a title that is not exported is plain text with that title's name as
// its tooltip.
void WriteItems(XmlWriter& xml, size_t t, const BookChapter& chapter, const std::vector<Inline>& items,
                const HtmlNames& names) {
  // The link whose element is open, or null. A single pointer is enough because links are expected
  // not to nest; whichever element the link became, one End closes it.
  const LinkDestination* open = nullptr;
  uint8_t dropped = 0;  // the link look of a link the reader shows as text
  for (const Inline& item : items) {
    switch (item.kind) {
      case Inline::Kind::kText:
        WriteRun(xml, item, dropped);
        break;
      case Inline::Kind::kNumber:
        xml.Start("span").Attribute("class", "number").Text(std::to_string(item.number)).End();
        break;
      case Inline::Kind::kTarget:
        xml.Start("span").Attribute("id", item.text).End();
        break;
      case Inline::Kind::kLinkStart: {
        // A number beyond the chapter's links opens nothing. Its text is written as ordinary runs,
        // and the link end that follows finds no open link and is passed over.
        if (item.number >= chapter.links.size()) break;
        open = &chapter.links[item.number];
        switch (open->kind) {
          case LinkDestination::Kind::kPlace:
            xml.Start("a").Attribute("href", names.placeHref(*open));
            break;
          case LinkDestination::Kind::kWeb:
            xml.Start("a").Attribute("href", open->href).Attribute("class", "web");
            break;
          case LinkDestination::Kind::kOtherTitle:
            xml.Start("span").Attribute("class", "other-title").Attribute("title", open->titleName);
            // Holds until the link's end: a bold, underlined, italic run inside keeps just class
            // "i", and a colour stays.
            dropped = kRunBold | kRunUnderline;
            break;
          default:
            xml.Start("span").Attribute("class", "unlinked");
            break;
        }
        break;
      }
      case Inline::Kind::kLinkEnd:
        if (open == nullptr) break;
        xml.End();
        open = nullptr;
        dropped = 0;
        break;
      case Inline::Kind::kPicture: {
        // The picture callbacks may be left unset: without a source the alt text stands in
        // brackets, and without an alt callback the record number names the picture. placeHref has
        // no such fallback and must be set when there are places to link to.
        const std::optional<std::string> src = names.pictureSrc ? names.pictureSrc(t, item.number) : std::nullopt;
        const std::string alt =
            names.pictureAlt ? names.pictureAlt(t, item.number) : "Picture " + std::to_string(item.number);
        if (src) {
          xml.Start("img").Attribute("src", *src).Attribute("alt", alt);
          xml.Attribute("class", item.pictureKind == 0 ? "picture" : "picture table").End();
        } else {
          xml.Start("span").Attribute("class", "picture-missing").Text("[" + alt + "]").End();
        }
        break;
      }
      case Inline::Kind::kNote:
        // A number beyond the chapter's notes writes nothing.
        if (item.number < chapter.notes.size()) WriteNote(xml, chapter.notes[item.number]);
        break;
    }
  }
  // A link still open when the items run out is closed here, so that the End in WriteBlock closes
  // the paragraph and not the link. A link therefore never runs on into the next block.
  if (open) xml.End();
}

// A block can give a paragraph, a rule, both (the rule below the text) or nothing.
void WriteBlock(XmlWriter& xml, size_t t, const BookChapter& chapter, const Block& block, const HtmlNames& names) {
  if (!block.items.empty()) {
    xml.Start("p");
    // Class "br" removes the space below the paragraph, so the next block follows like a new line
    // of the same text.
    if (block.lineBreak) xml.Attribute("class", "br");
    std::string style;
    if (block.align == Alignment::kCentre) style += "text-align:center;";
    if (block.align == Alignment::kRight) style += "text-align:right;";
    if (block.indent > 0) {
      // The cap keeps 100 - p at 10 or more, so the division below can't reach zero.
      const int p = std::min(block.indent, 90);
      style += "margin-left:" + std::to_string(p) + "%;";
      // A first line's indent counts in the block's own width, which the
      // margin has narrowed: -p% of the whole is this much of the rest.
      if (block.hanging) {
        char indent[32];
        // With p = 20 the block is 80% wide and the indent is 100 * 20 / 80 = 25% of that, which
        // is 20% of the whole: the first line starts back at the unindented edge.
        std::snprintf(indent, sizeof indent, "text-indent:-%.4g%%;", 100.0 * p / (100 - p));
        style += indent;
      }
    }
    if (!style.empty()) xml.Attribute("style", style);
    WriteItems(xml, t, chapter, block.items, names);
    xml.End();
  }
  if (block.rule != 0) xml.Start("hr").Attribute("class", RuleClass(block.rule)).End();
}

}  // namespace

std::string PictureAlt(const BookTitle& title, uint32_t record) {
  auto at = title.pictures.find(record);
  if (at == title.pictures.end()) return "Picture of " + title.name;
  // Counts the steps from the first picture, so with records 5, 9 and 12, record 9 is picture 2.
  // Adding a picture renumbers those after it.
  const auto k = std::distance(title.pictures.begin(), at) + 1;
  return "Picture " + std::to_string(k) + " of " + title.name;
}

// Levels below 1 give h1.
std::string HeadingName(int level) { return "h" + std::to_string(std::clamp(level, 1, 6)); }

// The title index t serves just to ask the picture callbacks for the right title's pictures.
void WriteChapter(XmlWriter& xml, size_t t, const BookChapter& chapter, int headingLevel, const HtmlNames& names) {
  xml.Start("section").Attribute("id", chapter.id).Attribute("class", "chapter");
  xml.Element(HeadingName(headingLevel), chapter.heading);
  for (const Block& block : chapter.blocks) WriteBlock(xml, t, chapter, block, names);
  xml.End();
}

namespace {

// An entry whose destination is not a place keeps its line in the list, as a bare name.
void WriteIndexEntry(XmlWriter& xml, const IndexListEntry& e, const HtmlNames& names) {
  xml.Start("li");
  if (e.destination.kind == LinkDestination::Kind::kPlace) {
    xml.Start("a").Attribute("href", names.placeHref(e.destination)).Text(e.name).End();
  } else {
    xml.Text(e.name);
  }
  xml.End();
}

}  // namespace

void WriteIndexEntries(XmlWriter& xml, const IndexEntries& entries, const std::vector<size_t>& which,
                       const HtmlNames& names) {
  if (which.empty()) return;
  xml.Start("ul");
  entries.ForEach(which, [&](size_t, const IndexListEntry& e) { WriteIndexEntry(xml, e, names); });
  xml.End();
}

void WriteIndexList(XmlWriter& xml, const IndexListPage& list, const IndexEntries& entries, int headingLevel,
                    const HtmlNames& names, const std::function<void()>& written) {
  xml.Start("section").Attribute("id", list.id).Attribute("class", "index");
  xml.Element(HeadingName(headingLevel), list.name);
  // An empty list still gets its section and heading, so links to its id have a target.
  if (entries.size() > 0) {
    xml.Start("ul");
    entries.ForEach([&](size_t, const IndexListEntry& e) {
      WriteIndexEntry(xml, e, names);
      // Runs while the list and section are still open, so the callback may pass on what has been
      // written but must not open or close elements.
      if (written) written();
    });
    xml.End();
  }
  xml.End();
}

void WriteCover(XmlWriter& xml, const BookTitle& title, const std::optional<std::string>& pictureSrc) {
  xml.Start("section").Attribute("id", title.id + "cover").Attribute("class", "cover");
  if (pictureSrc) xml.Start("img").Attribute("src", *pictureSrc).Attribute("alt", title.name).End();
  if (!title.coverCaption.empty()) xml.Start("p").Attribute("class", "caption").Text(title.coverCaption).End();
  if (!title.introLines.empty()) {
    xml.Start("p").Attribute("class", "intro");
    for (size_t i = 0; i < title.introLines.size(); ++i) {
      // Breaks go between the lines: three lines get two.
      if (i > 0) xml.Start("br").End();
      xml.Text(title.introLines[i]);
    }
    xml.End();
  }
  xml.End();
}

// Order matters where selectors weigh the same: hr.third and hr.half must follow hr.rule, whose
// margin shorthand would otherwise reset their margin-left, and .bookmark must follow .note to
// change its background.
const char kBookCss[] =
    "body { font-family: Tahoma, Verdana, sans-serif; line-height: 1.35; margin: 0 1em; }\n"
    "section.chapter, section.index, section.cover { margin-bottom: 2em; }\n"
    "p { margin: 0 0 0.5em 0; }\n"
    "p.br { margin-bottom: 0; }\n"
    ".b { font-weight: bold; }\n"
    ".i { font-style: italic; }\n"
    ".u { text-decoration: underline; }\n"
    ".rev { color: #FFFFFF; background-color: #000000; }\n"
    ".number { display: inline-block; min-width: 2em; }\n"
    "a { color: inherit; }\n"
    "a.web { color: #0000FF; }\n"
    ".unlinked { }\n"
    ".other-title { }\n"
    "hr.rule { border: 0; border-top: 1px solid #000000; margin: 0.5em 0; }\n"
    "hr.double { border-bottom: 1px solid #000000; height: 1px; }\n"
    "hr.third { width: 33%; margin-left: 33%; }\n"
    "hr.half { width: 50%; margin-left: 25%; }\n"
    ".note { font-size: 0.85em; border: 1px solid #B0B0B0; background-color: #FFFBE6; padding: 0 0.3em; "
    "margin: 0 0.2em; }\n"
    ".note span { font-weight: bold; }\n"
    ".bookmark { background-color: #E8F0FF; }\n"
    "img.picture { max-width: 100%; }\n"
    ".picture-missing { color: #808080; }\n"
    "section.cover { text-align: center; }\n"
    "section.cover img { max-width: 100%; }\n"
    "p.caption { font-weight: bold; font-size: 1.2em; }\n"
    "p.intro { margin: 0; }\n"
    "ul { list-style: none; padding-left: 0; }\n"
    "ul ul { padding-left: 1.5em; }\n"
    "nav ol { list-style: none; }\n";

}  // namespace quorvel::exporter
