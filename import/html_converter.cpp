/*
 * Turns a parsed HTML tree into chapters of paragraphs and runs in one recursive pass.
 * ConvertDocument builds a Converter, whose Run descends through Walk and Element; text reaches
 * AddText and then EmitBytes, which writes runs or gathers the text of an open link. Formatting
 * travels in a State copied for each element, while the open paragraph, the due space, the list
 * marker, waiting targets and the link are members shared by the whole pass. Paragraphs open late,
 * when Current is first asked for one, and EndParagraph trims and closes them, so an empty div
 * leaves none.
 */
#include "import/html_converter.h"

#include <libxml/tree.h>

#include <algorithm>
#include <cstdlib>
#include <string_view>
#include <unordered_set>

#include "import/xml_document.h"

namespace quorvel::importer {
namespace {

// Walk and Element call each other once per level, so this also bounds the stack they use.
constexpr int kMaxDepth = 200;       // deeper elements count as text only
constexpr int kIndentStep = 6;       // percent per level of blockquote or list
// Caps only the indent derived from nesting: level 8 gives 8 * 6 = 48, and deeper levels stay
// there.
constexpr int kMaxIndent = 48;

// Passed by value, so what an element sets reaches its descendants and ends with it; no code has
// to undo it.
struct State {
  uint8_t style = 0;
  bool hasColour = false;
  uint32_t colour = 0;
  maker::Alignment align = maker::Alignment::kLeft;
  int level = 0;           // nesting of blockquote, dd and lists
  int explicitIndent = 0;  // margin-left from a style
  bool hanging = false;
  bool pre = false;
  bool ordered = false;    // inside an <ol>
};

// Changes ASCII letters only, whatever the locale, so the bytes of UTF-8 sequences pass through
// untouched.
std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return s;
}

std::string Trim(const std::string& s) {
  const size_t a = s.find_first_not_of(" \t\r\n");
  if (a == std::string::npos) return "";
  const size_t b = s.find_last_not_of(" \t\r\n");
  return s.substr(a, b - a + 1);
}

// Takes #rrggbb and #rgb; colour names and rgb() give nullopt, which leaves the colour in force
// unchanged.
std::optional<uint32_t> ParseColour(const std::string& v) {
  if (v.size() == 7 && v[0] == '#') {
    char* end = nullptr;
    const unsigned long n = std::strtoul(v.c_str() + 1, &end, 16);
    if (*end == '\0') return static_cast<uint32_t>(n);
  }
  if (v.size() == 4 && v[0] == '#') {
    char* end = nullptr;
    const unsigned long n = std::strtoul(v.c_str() + 1, &end, 16);
    if (*end == '\0') {
      // Times 17 doubles a hex digit: #f80 gives 15, 8, 0, then 255, 136, 0, the same as #ff8800.
      const uint32_t r = (n >> 8) & 15, g = (n >> 4) & 15, b = n & 15;
      return (r * 17) << 16 | (g * 17) << 8 | (b * 17);
    }
  }
  return std::nullopt;
}

// The declarations of a style attribute that the title can show.
void ApplyStyle(const std::string& style, State& s, bool block) {
  // Declarations apply in order: a later colour or alignment replaces an earlier one, while style
  // bits are only ever added.
  size_t start = 0;
  const std::string css = Lower(style);
  while (start < css.size()) {
    size_t end = css.find(';', start);
    if (end == std::string::npos) end = css.size();
    const std::string decl = css.substr(start, end - start);
    start = end + 1;
    const size_t colon = decl.find(':');
    if (colon == std::string::npos) continue;
    const std::string prop = Trim(decl.substr(0, colon));
    const std::string value = Trim(decl.substr(colon + 1));
    // atoi gives 0 for words such as "normal", so only numeric weights from 600 up pass the last
    // test.
    if (prop == "font-weight" && (value == "bold" || value == "bolder" || std::atoi(value.c_str()) >= 600)) {
      s.style |= kStyleBold;
    } else if (prop == "font-style" && (value == "italic" || value == "oblique")) {
      s.style |= kStyleItalic;
    } else if ((prop == "text-decoration" || prop == "text-decoration-line") &&
               value.find("underline") != std::string::npos) {
      s.style |= kStyleUnderline;
    } else if (prop == "color" || prop == "background-color") {
      // Text and background colour share the one field, so the last of them that parses wins.
      if (const std::optional<uint32_t> c = ParseColour(value)) {
        s.hasColour = true;
        s.colour = *c;
      }
    } else if (block && prop == "text-align") {
      if (value == "center") s.align = maker::Alignment::kCentre;
      if (value == "right") s.align = maker::Alignment::kRight;
      if (value == "left" || value == "justify") s.align = maker::Alignment::kLeft;
    } else if (block && prop == "margin-left" && value.size() > 1 && value.back() == '%') {
      // atoi stops at the first character that is no digit, so "12.5%" gives 12. Negative margins
      // become 0, which Current reads as no explicit indent, and the upper bound keeps its cast to
      // uint8_t lossless.
      s.explicitIndent = std::clamp(std::atoi(value.c_str()), 0, 77);
    } else if (block && prop == "text-indent" && !value.empty() && value[0] == '-') {
      // A negative first-line indent is how CSS writes a hanging paragraph; Current heeds it only
      // together with an explicit indent.
      s.hanging = true;
    }
  }
}

void ApplyClasses(const std::string& classes, State& s, bool block) {
  const std::string c = Lower(classes);
  if (HasWord(c, "b") || HasWord(c, "bold")) s.style |= kStyleBold;
  if (HasWord(c, "i") || HasWord(c, "italic")) s.style |= kStyleItalic;
  if (HasWord(c, "u") || HasWord(c, "underline")) s.style |= kStyleUnderline;
  if (HasWord(c, "rev")) s.style |= kStyleReverse;
  if (block && (HasWord(c, "center") || HasWord(c, "centre") || HasWord(c, "centered") || HasWord(c, "text-center"))) {
    s.align = maker::Alignment::kCentre;
  }
  if (block && (HasWord(c, "right") || HasWord(c, "text-right"))) s.align = maker::Alignment::kRight;
}

bool IsBlock(std::string_view n) {
  // td and th are left out on purpose of the paragraph logic: the cells of a row run on in the
  // row's paragraph, with Element putting a space between them.
  static const std::unordered_set<std::string_view> kBlocks = {
      "p",      "div",     "section", "article",  "header", "footer",     "nav",     "aside",  "main",
      "figure", "figcaption", "address", "center", "blockquote", "ul",   "ol",      "li",     "dl",
      "dt",     "dd",      "pre",     "table",    "thead",  "tbody",      "tfoot",   "tr",     "caption",
      "h1",     "h2",      "h3",      "h4",       "h5",     "h6",         "hr",      "form",   "fieldset",
      "details", "summary", "body",   "html",     "hgroup", "legend",     "menu",    "dir"};
  return kBlocks.count(n) != 0;
}

int HeadingLevel(std::string_view n) {
  if (n.size() == 2 && n[0] == 'h' && n[1] >= '1' && n[1] <= '6') return n[1] - '0';
  return 0;
}

// Expects classes in lower case already. "third" is tested before "half", and "double" combines
// with either: "double third" gives kDoubleThird.
maker::RuleKind RuleFromClass(const std::string& classes) {
  const bool twice = HasWord(classes, "double");
  if (HasWord(classes, "third")) return twice ? maker::RuleKind::kDoubleThird : maker::RuleKind::kThird;
  if (HasWord(classes, "half")) return twice ? maker::RuleKind::kDoubleHalf : maker::RuleKind::kHalf;
  return twice ? maker::RuleKind::kDoubleFull : maker::RuleKind::kFull;
}

// Holds references to the context and the chapter list, so both must outlive it.
class Converter {
 public:
  Converter(const std::string& doc, HtmlContext& ctx, std::vector<ImportedChapter>& out)
      : doc_(doc), ctx_(ctx), out_(out) {
    // Chapter() needs an element to index, so the first chapter exists before anything is read,
    // and even an empty document yields one.
    NewChapter();
  }

  // The title goes to the first chapter only. EndParagraph must come before FlushTargets, because
  // closing the last paragraph can add to the waiting targets.
  void Run(xmlNode* root) {
    xmlNode* body = FindElement(root, "body");
    if (xmlNode* title = FindElement(root, "title")) Chapter().title = ctx_.text->Convert(CollapsedText(title));
    State s;
    Walk(body ? body : root, s, 0);
    EndParagraph();
    FlushTargets();
  }

 private:
  ImportedChapter& Chapter() { return out_[chapter_]; }

  void NewChapter() {
    // This may move the vector's elements, so the current chapter is kept as an index and
    // references from Chapter() must not be held across it.
    out_.emplace_back();
    chapter_ = out_.size() - 1;
    out_[chapter_].doc = doc_;
  }

  void Walk(xmlNode* node, State s, int depth) {
    for (xmlNode* c = node->children; c; c = c->next) {
      if (c->type == XML_TEXT_NODE || c->type == XML_CDATA_SECTION_NODE) {
        if (c->content) AddText(reinterpret_cast<const char*>(c->content), s);
      } else if (c->type == XML_ENTITY_REF_NODE) {
        if (c->name) AddText(std::string("&") + reinterpret_cast<const char*>(c->name) + ";", s);
      } else if (c->type == XML_ELEMENT_NODE) {
        if (depth >= kMaxDepth) {
          // The spaces keep the flattened text apart from its neighbours. Element is not called
          // here, so ids, links and pictures below this depth yield no runs of their own.
          AddText(" " + CollapsedText(c) + " ", s);
        } else {
          Element(c, s, depth + 1);
        }
      }
    }
  }

  void Element(xmlNode* e, State s, int depth) {
    const std::string tag = LocalName(e);
    const std::string_view name = tag;  // compared by length first
    if (name == "head" || name == "script" || name == "style" || name == "title" || name == "template" ||
        name == "object" || name == "iframe" || name == "audio" || name == "video") {
      return;
    }
    if (name == "svg") {
      ++ctx_.counts->picturesSvg;
      return;
    }
    const std::string classes = Lower(Attribute(e, "class"));
    if (name == "span" && HasWord(classes, "number")) {
      // The run stands in for the span's content, which is not walked. Current makes sure that a
      // paragraph is open to take it.
      Current(s);
      Chapter().AddRun({ImportedRun::Kind::kNumber});
      return;
    }
    const bool block = IsBlock(tag);
    const int heading = HeadingLevel(tag);
    // Without the HasContent test, a document that begins with a heading would leave an empty
    // chapter before it.
    if (heading > 0 && heading <= ctx_.splitLevel && HasContent()) {
      // Closing comes first, since EndParagraph works on the current chapter. A paragraph of
      // targets alone is dissolved here, and its targets move on to the new chapter's first
      // paragraph.
      EndParagraph();
      NewChapter();
    }
    if (block) EndParagraph();
    const std::string id = Attribute(e, "id");
    // Comes after EndParagraph, so a block's id waits for the paragraph the block opens instead of
    // landing at the end of the one before.
    if (!id.empty()) AddTarget(doc_ + "#" + id);
    if (name == "a" && !Attribute(e, "name").empty() && id.empty()) AddTarget(doc_ + "#" + Attribute(e, "name"));

    // Block-level context for the paragraphs inside.
    if (block) {
      // A margin or hanging indent holds for the block that states it; alignment and nesting level
      // pass on to inner blocks.
      s.explicitIndent = 0;
      s.hanging = false;
    }
    if (name == "b" || name == "strong" || name == "th" || name == "dt") s.style |= kStyleBold;
    if (name == "i" || name == "em" || name == "cite" || name == "var" || name == "dfn") s.style |= kStyleItalic;
    if (name == "u" || name == "ins") s.style |= kStyleUnderline;
    if (name == "mark") s.style |= kStyleReverse;
    if (name == "center") s.align = maker::Alignment::kCentre;
    const std::string align = Lower(Attribute(e, "align"));
    if (block && align == "center") s.align = maker::Alignment::kCentre;
    if (block && align == "right") s.align = maker::Alignment::kRight;
    // Classes before the style attribute, so that an alignment in the attribute overrides one from
    // a class.
    ApplyClasses(classes, s, block);
    ApplyStyle(Attribute(e, "style"), s, block);
    if (name == "blockquote" || name == "dd") ++s.level;
    if (name == "ul" || name == "ol" || name == "menu" || name == "dir") {
      ++s.level;
      // Set anew by each list, so an item follows its innermost list: a ul inside an ol gets
      // bullets again.
      s.ordered = name == "ol";
    }
    if (name == "pre") s.pre = true;

    // Comes after classes and styles, so a heading is bold and centred whatever its attributes
    // say.
    if (heading > 0) {
      s.style |= kStyleBold;
      s.align = maker::Alignment::kCentre;
    }
    if (name == "hr") {
      // hr is a block, so no paragraph is open here. open_ stays false, and the next text starts a
      // paragraph of its own rather than joining the rule.
      ImportedParagraph rule;
      rule.rule = true;
      rule.ruleKind = RuleFromClass(classes);
      Chapter().AddParagraph(rule);
      return;
    }
    if (name == "br") {
      if (open_ && Chapter().paragraphs.back().RunCount() > 0) {
        if (link_) {
          EmitBytes(" ", s);
        } else {
          Chapter().AddRun({ImportedRun::Kind::kLineBreak});
          // A space due before the break is dropped, as the break already parts the words.
          space_ = false;
        }
      }
      return;
    }
    if (name == "img" || name == "image") {
      std::string src = Attribute(e, name == "img" ? "src" : "href");
      if (const std::optional<uint16_t> record = ctx_.picture(src)) {
        // Link text read so far goes out first to keep the order; the link stays open, and text
        // after the picture becomes another run with the same key.
        FlushLinkText(s);
        ImportedRun run;
        run.kind = ImportedRun::Kind::kPicture;
        run.value = *record;
        run.detail = HasWord(classes, "table") ? 1 : 0;
        Current(s);
        Chapter().AddRun(run);
      }
      return;
    }
    if (name == "li") {
      // Only noted here: the first paragraph opened inside the item takes the marker, even if a
      // nested p or div opens it.
      marker_ = s.ordered ? Marker::kNumber : Marker::kBullet;
    }
    if (name == "td" || name == "th") {
      // Parts the cells of a row: cells "a" and "b" come out as "a b".
      if (open_ && Chapter().paragraphs.back().RunCount() > 0) space_ = true;
    }

    // An a inside an open link starts none of its own; its text joins the outer link.
    const bool startsLink = name == "a" && !link_ && !Attribute(e, "href").empty();
    if (startsLink) {
      if (std::optional<LinkDestination> d = ctx_.link(Attribute(e, "href"))) {
        link_ = std::move(d);
        linkText_.clear();
        linkKey_ = ctx_.keys->Intern(link_->key);
        if (!link_->web) ctx_.keys->MarkLinked(linkKey_);
      } else {
        // link_ stays empty, so the content is walked as ordinary text.
        ++ctx_.counts->linksUnresolved;
      }
    }
    Walk(e, s, depth);
    if (startsLink && link_) FlushLink(s);
    // Must come before EndParagraph, which closes the paragraph and may remove it.
    if (heading > 0 && open_) Chapter().paragraphs.back().heading = true;
    if (block) EndParagraph();
    // An item that opened no paragraph must not leave its marker to the text that follows.
    if (name == "li") marker_ = Marker::kNone;
  }

  bool HasContent() const {
    // Targets alone do not count. Rules have no runs, so they are looked for among the paragraphs.
    const ImportedChapter& ch = out_[chapter_];
    return std::any_of(ch.runs.begin(), ch.runs.end(),
                       [](const ImportedRun& r) { return r.kind != ImportedRun::Kind::kTarget; }) ||
           std::any_of(ch.paragraphs.begin(), ch.paragraphs.end(), [](const ImportedParagraph& p) { return p.rule; });
  }

  // The open paragraph, started with the context's attributes when none is.
  ImportedParagraph& Current(const State& s) {
    // Attributes are taken from the State of the call that opens the paragraph; later calls leave
    // them alone. The reference holds only until another paragraph is added.
    if (!open_) {
      ImportedParagraph p;
      p.align = s.align;
      if (s.explicitIndent > 0) {
        p.indent = static_cast<uint8_t>(s.explicitIndent);
        p.hanging = s.hanging;
      } else if (s.level > 0) {
        p.indent = static_cast<uint8_t>(std::min(s.level * kIndentStep, kMaxIndent));
      }
      if (marker_ != Marker::kNone) {
        p.hanging = true;
        // An item outside any list has level 0 and would otherwise have no indent to hang from.
        if (p.indent == 0) p.indent = kIndentStep;
      }
      ImportedChapter& ch = Chapter();
      ch.AddParagraph(p);
      // Waiting targets go ahead of the marker, so a jump lands at the very start of the
      // paragraph.
      for (const ImportedRun& r : pendingTargets_) ch.AddRun(r);
      pendingTargets_.clear();
      if (marker_ == Marker::kNumber) {
        ch.AddRun({ImportedRun::Kind::kNumber});
        ch.AddRun({}, " ");
      } else if (marker_ == Marker::kBullet) {
        // The bullet is a code page byte already and so bypasses Convert.
        ch.AddRun({}, "\x95 ");
      }
      marker_ = Marker::kNone;
      open_ = true;
      space_ = false;
    }
    return Chapter().paragraphs.back();
  }

  void EndParagraph() {
    // Comes before the open_ test because a paragraph that begins with link text is not opened
    // until this flush. The link itself stays open for the next block.
    if (link_) FlushLinkText(State());
    if (!open_) return;
    open_ = false;
    ImportedChapter& ch = Chapter();
    ImportedParagraph& p = ch.paragraphs.back();
    // Trailing spaces go; a paragraph of nothing but targets gives them to the next.
    while (p.RunCount() > 0 && ch.runs.back().kind == ImportedRun::Kind::kText) {
      ImportedRun& r = ch.runs.back();
      // Bytes can be cut from the buffer only when this run's text ends it; otherwise just the run
      // gets shorter.
      const bool last = r.text + r.length == ch.text.size();
      while (r.length > 0 && ch.text[r.text + r.length - 1] == ' ') --r.length;
      if (last) ch.text.resize(r.text + r.length);
      if (r.length > 0) break;
      // A run of nothing but spaces goes entirely, and the loop tries the one before it. endRun
      // must shrink along with runs.
      ch.runs.pop_back();
      --p.endRun;
    }
    // Also true for a paragraph with no runs left, which is removed the same way.
    const bool onlyTargets = std::all_of(ch.begin(p), ch.end(p),
                                         [](const ImportedRun& r) { return r.kind == ImportedRun::Kind::kTarget; });
    if (onlyTargets) {
      pendingTargets_.insert(pendingTargets_.end(), ch.begin(p), ch.end(p));
      ch.runs.resize(p.firstRun);
      ch.paragraphs.pop_back();
    }
  }

  void FlushTargets() {
    if (pendingTargets_.empty()) return;
    ImportedChapter& ch = Chapter();
    // Ids after the last text join the last paragraph. A rule holds no runs, so after one, or in
    // an empty chapter, they get a paragraph of their own.
    if (ch.paragraphs.empty() || ch.paragraphs.back().rule) ch.AddParagraph();
    for (const ImportedRun& r : pendingTargets_) ch.AddRun(r);
    pendingTargets_.clear();
  }

  void AddTarget(const std::string& key) {
    ImportedRun run;
    run.kind = ImportedRun::Kind::kTarget;
    run.value = ctx_.keys->Intern(key);
    if (open_ && !link_) {
      Chapter().AddRun(run);
    } else {
      // Held until Current opens the next paragraph, or until FlushTargets at the end of the
      // document.
      pendingTargets_.push_back(run);
    }
  }

  void AddText(const std::string& utf8, const State& s) {
    if (s.pre) {
      // Lines stay lines; spaces stay.
      const std::string& raw = utf8;
      size_t lineStart = 0;
      // Running to size() inclusive emits the last line, which has no newline: "a\nb" gives a, a
      // break, b. A newline before any paragraph is open adds no break.
      for (size_t i = 0; i <= raw.size(); ++i) {
        if (i == raw.size() || raw[i] == '\n') {
          const std::string line = ctx_.text->Convert(raw.substr(lineStart, i - lineStart));
          if (!line.empty()) EmitBytes(line, s, true);
          if (i < raw.size() && open_) Chapter().AddRun({ImportedRun::Kind::kLineBreak});
          lineStart = i + 1;
        }
      }
      return;
    }
    const std::string bytes = ctx_.text->Convert(utf8);
    const std::string_view all(bytes);
    // Spaces are only noted in space_, so several collapse into one and one at the end carries
    // over to the next text node: "a  b " emits a and b and leaves a space due.
    for (size_t start = 0; start < all.size();) {
      const size_t space = all.find(' ', start);
      const size_t end = space == std::string_view::npos ? all.size() : space;
      if (end > start) EmitBytes(all.substr(start, end - start), s);
      if (space == std::string_view::npos) break;
      space_ = true;
      start = space + 1;
    }
  }

  // Bytes that are not spaces (or, in pre, anything) into the open link or paragraph.
  void EmitBytes(std::string_view bytes, const State& s, bool keepSpaces = false) {
    if (link_) {
      if (space_ && !linkText_.empty()) linkText_ += ' ';
      // The space before a link belongs outside it, so it is remembered apart from linkText_:
      // "see" and a link "here" become "see", a plain " " and the link "here".
      if (space_ && linkText_.empty() && open_ && Chapter().paragraphs.back().RunCount() > 0) leadSpace_ = true;
      space_ = false;
      if (bytes != " ") linkText_ += bytes;
      return;
    }
    const ImportedParagraph& p = Current(s);
    ImportedChapter& ch = Chapter();
    // A space between runs goes with the plain one of the two.
    bool lead = false;  // the space goes before bytes, in this run
    // Keeps underline, reverse or colour off the gap between different styles. Plain "see" before
    // bold "this" becomes "see " and "this"; bold before plain gives "see" and " this"; bold
    // before italic gets a plain " " run between them. A space before any content is dropped.
    if (space_ && HasText(ch, p)) {
      ImportedRun& last = ch.runs.back();
      const bool lastPlain = last.kind == ImportedRun::Kind::kText && last.style == 0 && !last.hasColour;
      if (lastPlain || SameText(last, s)) {
        ch.AppendText(last, " ");
      } else if (s.style == 0 && !s.hasColour) {
        lead = true;
      } else {
        ch.AddRun({}, " ");
      }
    }
    space_ = false;
    if (!keepSpaces && (lead ? bytes.empty() : bytes == " ")) return;
    // Words arrive one at a time, so text of the same look extends the last run instead of adding
    // a record for each. The count test matters: in an empty paragraph runs.back() would belong to
    // an earlier one.
    if (p.RunCount() > 0 && SameText(ch.runs.back(), s)) {
      if (lead) ch.AppendText(ch.runs.back(), " ");
      ch.AppendText(ch.runs.back(), bytes);
      return;
    }
    ImportedRun run;
    run.style = s.style;
    run.hasColour = s.hasColour;
    run.value = s.colour;
    ImportedRun& added = ch.AddRun(run, lead ? " " : "");
    ch.AppendText(added, bytes);
  }

  // Whether r is a text run in the style of s.
  static bool SameText(const ImportedRun& r, const State& s) {
    return r.kind == ImportedRun::Kind::kText && r.style == s.style && r.hasColour == s.hasColour && r.value == s.colour;
  }

  static bool HasText(const ImportedChapter& ch, const ImportedParagraph& p) {
    return std::any_of(ch.begin(p), ch.end(p), [](const ImportedRun& r) { return r.kind != ImportedRun::Kind::kTarget; });
  }

  // The link's text so far becomes a link run (a block or a picture inside it split it).
  void FlushLinkText(const State& s) {
    // With no text there is no link run, as for a link around a picture alone.
    if (!link_ || linkText_.empty()) return;
    const bool lead = leadSpace_;
    leadSpace_ = false;
    Current(s);
    ImportedChapter& ch = Chapter();
    if (lead) ch.AddRun({}, " ");
    ImportedRun run;
    run.kind = ImportedRun::Kind::kLink;
    run.detail = link_->web ? 1 : 0;
    run.value = linkKey_;
    ch.AddRun(run, linkText_);
    linkText_.clear();
  }

  void FlushLink(const State& s) {
    FlushLinkText(s);
    link_.reset();
  }

  enum class Marker { kNone, kBullet, kNumber };

  std::string doc_;
  HtmlContext& ctx_;
  std::vector<ImportedChapter>& out_;
  size_t chapter_ = 0;
  bool open_ = false;    // the chapter's last paragraph takes text
  bool space_ = false;   // a space is due before the next text
  bool leadSpace_ = false;
  Marker marker_ = Marker::kNone;
  std::vector<ImportedRun> pendingTargets_;
  std::optional<LinkDestination> link_;
  uint32_t linkKey_ = 0;  // link_'s key in the book's table
  std::string linkText_;
};

}  // namespace

void ConvertDocument(_xmlNode* root, const std::string& doc, HtmlContext& context, std::vector<ImportedChapter>& out) {
  // out may already hold chapters of other documents; only those added from here on are compacted.
  const size_t first = out.size();
  Converter(doc, context, out).Run(root);
  // The book holds every chapter until the last is read: what they hold
  // keeps only the room it needs, not the slack of growing.
  for (size_t c = first; c < out.size(); ++c) out[c].Compact();
}

}  // namespace quorvel::importer
