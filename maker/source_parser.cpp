/*
 * Turns the text of a title source into a TitleDescription in two passes. A first look gathers the
 * chapter names, so that links, entries and favourites can name chapters further down; then the
 * parser takes the lines one by one. A line either runs a command through a table of handlers or
 * adds text to the paragraph being read, whose markup goes to the chapter's ContentBuilder only
 * when the paragraph ends. Header commands must come before the first contents command, which
 * settles the format for the rest. Targets and favourites are checked at the end, when every
 * chapter has been read.
 */
#include "maker/source_parser.h"

#include <charconv>
#include <map>
#include <new>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "maker/content_builder.h"
#include "maker/index_list_description.h"
#include "maker/maker_error.h"
#include "maker/picture_file_writer.h"
#include "maker/png_writer.h"
#include "platform/png_signature.h"
#include "maker/source_error.h"
#include "maker/source_text.h"
#include "titles/favorites_file.h"

namespace quorvel::maker {
namespace {

constexpr size_t kMaxTitleName = 32;
constexpr size_t kMaxCoverCaption = 15;
constexpr size_t kMaxCaption = 32;  // what the reader keeps of a caption
constexpr const char* kDefaultList = "Index";
constexpr int kBulletIndent = 6;   // percent: the bullet and a space
constexpr int kNumberIndent = 16;  // percent: the number's 35 pixels and a space

// A carriage return is taken off at the end only, which lets lines ending in CR LF pass as if they
// ended in LF.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// Counted in bytes of the converted name, not in characters of the source.
size_t MaxContentsName(int format) { return format == 0 ? 79 : format == 1 ? 59 : 127; }

// An empty string is not a number here, so callers may pass what is left after a sign: "+" alone
// is refused.
bool IsDigits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// The name of the line command a trimmed line starts with ("" for none):
// the letters after the backslash up to a blank, '[' or '{'.
std::string_view CommandName(std::string_view text, size_t& end) {
  end = 1;
  if (text.empty() || text.front() != '\\') return {};
  while (end < text.size() && text[end] != ' ' && text[end] != '\t' && text[end] != '[' && text[end] != '{') ++end;
  return text.substr(1, end - 1);
}

// Splits "[option] rest" into the option (when there is one) and the rest.
std::optional<std::string_view> TakeOption(std::string_view& a, int line, const char* command) {
  // The option must follow the command at once: "\item[number] Milk" gives "number" and leaves "
  // Milk", while a blank before the bracket makes the bracket part of the text. The result is a
  // view into the source, and "[]" gives an empty option, not none.
  if (a.empty() || a.front() != '[') return std::nullopt;
  const size_t close = a.find(']');
  if (close == std::string_view::npos) throw SourceError(line, std::string("\\") + command + "[ without its ]");
  const std::string_view option = a.substr(1, close - 1);
  a.remove_prefix(close + 1);
  return option;
}

// The names of the source's chapters, in order, as \chapter lines give
// them ("" where a line is faulty: the parse proper reports it).
std::vector<std::string> ChapterNames(std::string_view source) {
  std::vector<std::string> names;
  size_t pos = 0;
  int line = 0;
  // The end itself is still a valid start, so a last line without a line break is read too; pos
  // then passes the size and the loop stops.
  while (pos <= source.size()) {
    size_t end = source.find('\n', pos);
    if (end == std::string_view::npos) end = source.size();
    ++line;
    const std::string_view text = Trim(source.substr(pos, end - pos));
    pos = end + 1;
    size_t nameEnd = 0;
    if (CommandName(text, nameEnd) != "chapter") continue;
    std::string_view a = text.substr(nameEnd);
    try {
      TakeOption(a, line, "chapter");
      names.push_back(ToDeviceText(Trim(a), line));
    } catch (const SourceError&) {
      // The empty name keeps the place of the faulty line. Without it the chapters after it would
      // move down by one number.
      names.emplace_back();
    }
  }
  return names;
}

// Answers inline commands without a title behind them, so that a line's
// markup can be checked on its own.
class SyntaxOnly : public InlineContext {
 public:
  explicit SyntaxOnly(int format) : format_(format) {}
  int Format() const override { return format_; }
  void ResolveLink(std::string_view, LinkSpec&, int) override {}
  void AddTarget(const std::string&, int) override {}
  std::string AddIndexEntry(const std::string&, const std::string&, int) override { return "@"; }
  uint16_t AddPicture(const std::string&, int) override { return 0; }

 private:
  int format_;
};

// Parses one source and is then spent, since Parse moves the title out. The state falls into three
// parts: what holds for the title, what holds for the chapter being read and is reset by
// EndChapter, and lists with one item per chapter, indexed by chapter number.
class Parser : private InlineContext {
 public:
  explicit Parser(const SourceFileReader& readFile) : readFile_(readFile) {}

  TitleDescription Parse(std::string_view source) {
    // Must come before the lines are read: ChapterRef and ResolveLink look into this list while
    // later chapters are still unread.
    chapterNames_ = ChapterNames(source);
    size_t pos = 0;
    while (pos <= source.size()) {
      size_t end = source.find('\n', pos);
      if (end == std::string_view::npos) end = source.size();
      ++line_;
      Line(source.substr(pos, end - pos));
      pos = end + 1;
    }
    // The last chapter and the sections around it need no \end. The chapter is finished first,
    // which also writes its last paragraph, and then the sections close from the innermost
    // outwards.
    EndChapter();
    while (!open_.empty()) CloseSection();
    if (!sawTitle_) throw SourceError(0, "the source has no \\title line");
    if (title_.contents.empty()) throw SourceError(0, "the title has no contents (add a \\book and a \\chapter)");
    // Only now are the targets of every chapter known; a link may point to one that stands further
    // down.
    CheckTargets();
    for (IndexListDescription& list : title_.lists) SortIndexEntries(list.entries);
    ResolveFavorites();
    // A member is not moved by a plain return, so without the move the whole title with its
    // pictures would be copied.
    return std::move(title_);
  }

 private:
  // The handler gets the rest of the line untrimmed, so that it can see an option bracket standing
  // right behind the name.
  struct Command {
    const char* name;
    void (Parser::*run)(std::string_view argument);
    bool header;  // before the contents only
  };
  static const Command kCommands[];

  // A section under construction, with the line that opened it, which the error for an empty
  // section names.
  struct OpenSection {
    ContentsNode node;
    int line;
  };

  enum class ParagraphKind { kText, kBullet, kNumber };

  // Sorts a line into blank, comment, command or text. Blank lines and commands end the paragraph;
  // a comment does not, so it can stand between two lines of one paragraph.
  void Line(std::string_view raw) {
    const std::string_view text = Trim(raw);
    if (text.empty()) {
      EndParagraph();
      return;
    }
    if (text.front() == '%') return;
    size_t end = 0;
    const std::string_view name = CommandName(text, end);
    // A backslash name missing from the table is not an error yet. It may be an inline command at
    // the start of a text line, and the inline parser judges it later.
    if (const Command* c = name.empty() ? nullptr : FindCommand(name)) {
      EndParagraph();
      if (c->header && inContents_) {
        throw SourceError(line_, "\\" + std::string(name) + " belongs before the contents");
      }
      // Set before the handler runs, and from here on \title and \format are refused. Builders,
      // name lengths and the checks for lists and favourites can therefore rely on a format that
      // no longer changes.
      if (!c->header) inContents_ = true;
      (this->*c->run)(text.substr(end));
      return;
    }
    if (!chapter_) {
      // Reports a fault of the line itself first (an unknown command...).
      SourceSpan span;
      span.Append(text, line_);
      ContentBuilder scratch(title_.format);
      SyntaxOnly syntax(title_.format);
      // Writes into a scratch builder whose result is dropped; only an error thrown on the way
      // matters. If none comes, the line is sound and the fault is its place, which the next line
      // reports.
      WriteInlineText(span, scratch, syntax);
      throw SourceError(line_, "text outside a chapter (start one with \\chapter NAME)");
    }
    AddText(text);
  }

  // Collects only. Each piece is stored with its line number, and links, targets and pictures in
  // it are met when EndParagraph hands the span on.
  void AddText(std::string_view text) {
    if (!inParagraph_) paragraphLine_ = line_;
    paragraph_.Append(text, line_);
    inParagraph_ = true;
  }

  static const Command* FindCommand(std::string_view name);

  // Made on first use, so that a \caption after \chapter can still replace the chapter's name as
  // the caption. Once the builder exists the caption has been handed over, which is why OnCaption
  // refuses to run then.
  ContentBuilder& Builder() {
    if (!builder_) {
      builder_.emplace(title_.format);
      if (!caption_.empty()) builder_->Caption(caption_);
    }
    return *builder_;
  }

  // Writes the collected paragraph: its opening code, alignment, bullet or number, and text. It
  // does nothing when no paragraph is open, so callers need not check.
  void EndParagraph() {
    if (!inParagraph_) return;
    inParagraph_ = false;
    ContentBuilder& b = Builder();
    try {
      // An indent start breaks the line itself and takes the place of
      // the paragraph code; after a rule the rule's code ended the
      // paragraph already. A line that began a paragraph inside an
      // indented block is indented only when a paragraph code ends it,
      // so such a line gets one before an indent start.
      const bool indentStart = kind_ != ParagraphKind::kText || indent_.pending;
      // Take \indent, paragraphs A and B, \endindent and an \item. A opens the block with an
      // indent start, B gets a paragraph code and sets paragraphInBlock_, so the item gets a
      // paragraph code before its own indent start. With A alone in the block the item would get
      // none.
      if (indentStart && paragraphInBlock_) b.Paragraph();
      if (kind_ != ParagraphKind::kText) {
        b.IndentStart(kind_ == ParagraphKind::kBullet ? kBulletIndent : kNumberIndent, true);
      } else if (indent_.pending) {
        b.IndentStart(indent_.percent, indent_.hanging);
        // Cleared here so that only the first paragraph of the block opens the indent; the later
        // ones get plain paragraph codes.
        indent_.pending = false;
      } else if (!afterRule_) {
        b.Paragraph();
      }
      paragraphInBlock_ = !indentStart && indent_.open;
      afterRule_ = false;
      // The alignment is written again for each paragraph while it is not left.
      if (align_ != Alignment::kLeft) b.Align(align_);
      if (kind_ == ParagraphKind::kBullet) b.Bullet().Text(" ");
      if (kind_ == ParagraphKind::kNumber) b.Number().Text(" ");
      WriteInlineText(paragraph_, b, *this);
      if (kind_ != ParagraphKind::kText) b.IndentEnd();
    } catch (const MakerError& e) {
      // MakerError carries no line, so the paragraph's first line is given. A SourceError from the
      // inline markup is no MakerError and passes through with its own line.
      throw SourceError(paragraphLine_, e.what());
    }
    kind_ = ParagraphKind::kText;
    paragraph_ = SourceSpan();
  }

  // Stores the finished chapter and clears what belongs to it, so alignment, indents and rules do
  // not reach into the next one. Without an open chapter it only ends the paragraph, so handlers
  // may call it at any time.
  void EndChapter() {
    EndParagraph();
    if (!chapter_) return;
    // Goes through Builder(), not builder_, so that a chapter without any text still gets a
    // builder with its caption.
    title_.chapters.push_back(Builder().Finish());
    captions_.push_back(caption_.substr(0, kMaxCaption));
    builder_.reset();
    chapter_ = false;
    align_ = Alignment::kLeft;
    indent_ = Indent();
    afterRule_ = false;
    paragraphInBlock_ = false;
    indexTargets_ = 0;
  }

  std::string Argument(std::string_view argument, const char* command) {
    const std::string_view a = Trim(argument);
    if (a.empty()) throw SourceError(line_, std::string("\\") + command + " needs an argument");
    return ToDeviceText(a, line_);
  }

  std::string Name(std::string_view argument, const char* command) {
    std::string name = Argument(argument, command);
    if (name.size() > MaxContentsName(title_.format)) {
      throw SourceError(line_, "the name \"" + std::string(Trim(argument)) + "\" is longer than " +
                                   std::to_string(MaxContentsName(title_.format)) + " bytes (the most format " +
                                   std::to_string(title_.format) + " holds)");
    }
    return name;
  }

  // Accepts a whole number within the limits and nothing after it: "12x" fails because reading
  // stops before the end. The value is read into 64 bits, so 4294967296 is refused as too large
  // and does not wrap to 0.
  uint32_t Number(std::string_view argument, const char* command, uint32_t max, uint32_t min = 0) {
    const std::string_view a = Trim(argument);
    uint64_t value = 0;
    const auto [end, ec] = std::from_chars(a.data(), a.data() + a.size(), value);
    if (a.empty() || ec != std::errc() || end != a.data() + a.size() || value > max || value < min) {
      throw SourceError(line_, std::string("\\") + command + " needs a number from " + std::to_string(min) + " to " +
                                   std::to_string(max) + ", not \"" + std::string(a) + "\"");
    }
    return static_cast<uint32_t>(value);
  }

  void NoArgument(std::string_view argument, const char* command) {
    if (!Trim(argument).empty()) throw SourceError(line_, std::string("\\") + command + " takes no argument");
  }

  void InChapter(const char* command) {
    if (!chapter_) throw SourceError(line_, std::string("\\") + command + " outside a chapter");
  }

  // ---- header commands ----
  void OnTitle(std::string_view a) {
    title_.name = Argument(a, "title");
    if (title_.name.size() > kMaxTitleName) {
      throw SourceError(line_, "the title name is longer than 32 bytes");
    }
    sawTitle_ = true;
  }
  void OnFormat(std::string_view a) {
    title_.format = static_cast<int>(Number(a, "format", 4));
    CheckFormatFeatures();
  }
  void OnId(std::string_view a) {
    title_.titleId = Number(a, "id", 0xFFFFFFFFu);
    idLine_ = line_;
    CheckFormatFeatures();
  }
  void OnIndexFirst(std::string_view a) {
    NoArgument(a, "indexfirst");
    title_.flags |= kOpensOnIndexFlag;
    indexFirstLine_ = line_;
    CheckFormatFeatures();
  }
  void OnCover(std::string_view a) {
    title_.coverCaption = Argument(a, "cover");
    if (title_.coverCaption.size() > kMaxCoverCaption) {
      throw SourceError(line_, "the cover caption is longer than 15 bytes");
    }
    coverLine_ = line_;
    CheckFormatFeatures();
  }
  void OnIntro(std::string_view a) {
    // Lines are counted because the text cannot tell whether a line came before: an empty \intro
    // followed by "\intro Hello" must give a line break and then "Hello".
    if (introLines_++ > 0) title_.introText += '\n';
    title_.introText += ToDeviceText(Trim(a), line_);
    if (!introLine_) introLine_ = line_;
    CheckFormatFeatures();
  }
  void OnIntroImage(std::string_view a) {
    const std::string name(Trim(a));
    if (name.empty()) throw SourceError(line_, "\\introimage needs a file name");
    if (!readFile_) throw SourceError(line_, "\\introimage names a file, but this source is read without its folder");
    try {
      // Whatever the reader throws gets this line's number, except a SourceError, which has one
      // already, and a lack of memory, which is no fault of the source. Both derive from
      // std::exception and must be caught before it.
      title_.introImage = readFile_(name);
    } catch (const SourceError&) {
      throw;
    } catch (const std::bad_alloc&) {
      throw;
    } catch (const std::exception& e) {
      throw SourceError(line_, "cannot read " + name + ": " + e.what());
    }
    if (!introLine_) introLine_ = line_;
    CheckFormatFeatures();
  }
  void CheckFormatFeatures() {
    const TitleFeatures features = title_.Features();
    if (!features.titleId && idLine_) throw SourceError(idLine_, "\\id needs format 2, 3 or 4");
    if (!features.indexLists && indexFirstLine_) throw SourceError(indexFirstLine_, "\\indexfirst needs format 2, 3 or 4");
    if (!features.intro && coverLine_) throw SourceError(coverLine_, "\\cover needs format 4");
    if (!features.intro && introLine_) throw SourceError(introLine_, "intro text and image need format 4");
  }

  // ---- contents commands ----
  void Append(ContentsNode node) {
    // A node goes into the innermost open section, or to the top level when none is open, so a
    // chapter or \section may stand outside any \book.
    if (open_.empty()) {
      title_.contents.push_back(std::move(node));
    } else {
      open_.back().node.children.push_back(std::move(node));
    }
  }
  void OpenNew(std::string_view a, const char* command, bool top) {
    EndChapter();
    // Only \book is bound to the top level; a \section may open inside others to any depth.
    if (top && !open_.empty()) {
      throw SourceError(line_, "\\book starts a top-level section: close the open sections with \\end first");
    }
    open_.push_back({ContentsNode::Section(Name(a, command)), line_});
  }
  void OnBook(std::string_view a) { OpenNew(a, "book", true); }
  void OnSection(std::string_view a) { OpenNew(a, "section", false); }
  void CloseSection() {
    OpenSection s = std::move(open_.back());
    // Taken off the stack before Append runs, so that the section lands in its parent and not in
    // itself.
    open_.pop_back();
    if (s.node.children.empty()) {
      throw SourceError(s.line, "the section \"" + s.node.name + "\" has no items");
    }
    Append(std::move(s.node));
  }
  void OnEnd(std::string_view a) {
    NoArgument(a, "end");
    EndChapter();
    if (open_.empty()) throw SourceError(line_, "\\end without an open \\book or \\section");
    CloseSection();
  }
  void OnChapter(std::string_view a) {
    EndChapter();
    bool hidden = false;
    if (const std::optional<std::string_view> option = TakeOption(a, line_, "chapter")) {
      if (*option != "hidden") {
        throw SourceError(line_, "unknown chapter option [" + std::string(*option) + "] (known: [hidden])");
      }
      hidden = true;
    }
    const std::string name = Name(a, "chapter");
    if (title_.chapters.size() >= 32767) throw SourceError(line_, "a title holds at most 32767 chapters");
    // EndChapter has just stored the previous chapter, so the count is the number this one will
    // have. Its contents node can thus be added now, before its text is read.
    const auto index = static_cast<uint16_t>(title_.chapters.size());
    if (!hidden) Append(ContentsNode::Chapter(index, name));
    hidden_.push_back(hidden);
    // One set per chapter, hidden ones included, so that the place in the list equals the chapter
    // number.
    targets_.emplace_back();
    chapter_ = true;
    caption_ = name;
  }
  void OnCaption(std::string_view a) {
    if (!chapter_) throw SourceError(line_, "\\caption outside a chapter");
    if (builder_) throw SourceError(line_, "\\caption belongs before the chapter's text");
    // The caption may be left empty on purpose; it then replaces the chapter's name and none is
    // written.
    caption_ = ToDeviceText(Trim(a), line_);
  }

  // ---- paragraph shape ----
  void OnAlign(std::string_view a) {
    InChapter("align");
    const std::string_view v = Trim(a);
    if (v == "left") {
      align_ = Alignment::kLeft;
    } else if (v == "centre" || v == "center") {
      align_ = Alignment::kCentre;
    } else if (v == "right") {
      align_ = Alignment::kRight;
    } else {
      throw SourceError(line_, "\\align takes left, centre or right, not \"" + std::string(v) + "\"");
    }
  }
  // Only notes the indent. Its code is written with the first paragraph inside, because the indent
  // start takes the place of that paragraph's own code.
  void StartIndent(std::string_view a, bool hanging) {
    const char* command = hanging ? "hanging" : "indent";
    InChapter(command);
    if (indent_.open) {
      throw SourceError(line_, "indents do not nest: end the one opened on line " + std::to_string(indent_.line) +
                                   " with \\endindent first");
    }
    indent_.percent = static_cast<int>(Number(a, command, hanging ? 77 : 50, 1));
    indent_.hanging = hanging;
    indent_.open = true;
    indent_.pending = true;
    indent_.line = line_;
  }
  void OnIndent(std::string_view a) { StartIndent(a, false); }
  void OnHanging(std::string_view a) { StartIndent(a, true); }
  void OnEndIndent(std::string_view a) {
    NoArgument(a, "endindent");
    InChapter("endindent");
    if (!indent_.open) throw SourceError(line_, "\\endindent without \\indent or \\hanging");
    // A pending indent has written nothing yet, so there is nothing to end and only the state is
    // cleared.
    if (!indent_.pending) Builder().IndentEnd();
    indent_ = Indent();
  }
  void OnItem(std::string_view a) {
    InChapter("item");
    if (indent_.open) {
      // An item is itself written as an indented block, with the bullet or number hanging, so it
      // would nest inside an open one.
      throw SourceError(line_, "an \\item cannot stand inside \\indent or \\hanging (indents do not nest)");
    }
    kind_ = ParagraphKind::kBullet;
    if (const std::optional<std::string_view> option = TakeOption(a, line_, "item")) {
      if (*option != "number") throw SourceError(line_, "unknown item option [" + std::string(*option) + "] (known: [number])");
      kind_ = ParagraphKind::kNumber;
    }
    if (!inParagraph_) paragraphLine_ = line_;
    // Set even when the line has no text: the item's text may start on the next line, and an item
    // left empty still shows its bullet or number.
    inParagraph_ = true;
    const std::string_view text = Trim(a);
    if (!text.empty()) paragraph_.Append(text, line_);
  }
  void OnRule(std::string_view a) {
    InChapter("rule");
    bool twice = false;
    int part = 0;  // 0 full, 1 third, 2 half
    std::string_view rest = Trim(a);
    // The words come in any order and the last size wins: "double half" and "half double" both
    // give kKinds[1][2], the double half rule, and no words at all give a single full one.
    while (!rest.empty()) {
      const size_t space = rest.find(' ');
      const std::string_view word = rest.substr(0, space);
      rest = space == std::string_view::npos ? std::string_view() : Trim(rest.substr(space));
      if (word == "double") {
        twice = true;
      } else if (word == "full") {
        part = 0;
      } else if (word == "third") {
        part = 1;
      } else if (word == "half") {
        part = 2;
      } else {
        throw SourceError(line_, "\\rule takes double and one of full, third, half; not \"" + std::string(word) + "\"");
      }
    }
    static constexpr RuleKind kKinds[2][3] = {{RuleKind::kFull, RuleKind::kThird, RuleKind::kHalf},
                                              {RuleKind::kDoubleFull, RuleKind::kDoubleThird, RuleKind::kDoubleHalf}};
    ContentBuilder& b = Builder();
    // The code of a rule ends the paragraph by itself, so a second rule right after the first,
    // like text after a rule, gets no paragraph code.
    if (!afterRule_) b.Paragraph();
    b.Rule(kKinds[twice][part]);
    afterRule_ = true;
  }

  // ---- index lists and favourites ----
  void OnEntry(std::string_view a) {
    const std::optional<std::string_view> option = TakeOption(a, line_, "entry");
    const std::string list = option ? ToDeviceText(*option, line_) : std::string();
    a = Trim(a);
    if (a.empty() || a.front() != '{') throw SourceError(line_, "\\entry needs {name}{destination}");
    // Each pair of braces is taken apart in turn, and the rest is trimmed between them, so blanks
    // may stand between name and destination.
    const auto [rawName, afterName] = BracedArgument(a, 0, line_);
    const std::string_view rest = Trim(a.substr(afterName));
    if (rest.empty() || rest.front() != '{') throw SourceError(line_, "\\entry needs {name}{destination}");
    const auto [rawWhere, afterWhere] = BracedArgument(rest, 0, line_);
    if (!Trim(rest.substr(afterWhere)).empty()) throw SourceError(line_, "text after \\entry's {destination}");
    const std::string name = PlainArgument(rawName, line_, "index entry");
    const std::string where = PlainArgument(rawWhere, line_, "entry destination");
    uint16_t chapter = 0;
    std::string target;
    // The last '#' splits, so "C##loops" means the target "loops" in the chapter "C#". A
    // destination such as "#loops" stays in the current chapter.
    const size_t hash = where.rfind('#');
    const std::string chapterPart = hash == std::string::npos ? where : where.substr(0, hash);
    if (hash != std::string::npos) target = where.substr(hash + 1);
    if (chapterPart.empty()) {
      if (!chapter_) throw SourceError(line_, "an \\entry outside a chapter names its chapter");
      chapter = CurrentChapter();
    } else {
      chapter = ChapterRef(chapterPart, line_);
    }
    if (hash != std::string::npos && target.empty()) throw SourceError(line_, "no target name after '#'");
    // The target may be defined further down, so it is only noted here and looked up by
    // CheckTargets.
    if (!target.empty()) checks_.push_back({chapter, target, line_});
    List(list, line_).entries.push_back({name, chapter, target});
  }
  void OnFavorite(std::string_view a) {
    if (!title_.Features().indexLists) throw SourceError(line_, "favourites need format 2, 3 or 4");
    if (title_.name.size() > kMaxFavoritesTitleName) {
      throw SourceError(line_, "a title with favourites has a name of at most " +
                                   std::to_string(kMaxFavoritesTitleName) + " bytes");
    }
    const std::string ref = ToDeviceText(Trim(a), line_);
    uint16_t chapter = 0;
    if (ref.empty()) {
      if (!chapter_) throw SourceError(line_, "\\favorite outside a chapter names its chapter");
      chapter = CurrentChapter();
    } else {
      chapter = ChapterRef(ref, line_);
    }
    // Compares chapter numbers, so a chapter named once by number and once by name is still found
    // to be the same. Equal names of different chapters are caught later, in ResolveFavorites.
    for (const auto& [c, line] : favorites_) {
      if (c == chapter) throw SourceError(line_, "the chapter is a favourite already (line " + std::to_string(line) + ")");
    }
    favorites_.emplace_back(chapter, line_);
  }

  // ---- what inline commands ask ----
  int Format() const override { return title_.format; }

  // The chapter being read is stored only when it ends, so the count of stored chapters is its
  // number. Valid only while a chapter is open.
  uint16_t CurrentChapter() const { return static_cast<uint16_t>(title_.chapters.size()); }

  // A chapter named by its number (digits) or its name.
  uint16_t ChapterRef(const std::string& ref, int line) const {
    // Digits always mean a number, so a chapter called "1984" can be reached only by its number.
    // Five digits cover the 32767 chapters a title may hold and keep stoul from overflowing.
    if (IsDigits(ref)) {
      if (ref.size() > 5 || std::stoul(ref) >= chapterNames_.size()) {
        throw SourceError(line, "there is no chapter " + ref + " (the title has " +
                                    std::to_string(chapterNames_.size()) + ", numbered from 0)");
      }
      return static_cast<uint16_t>(std::stoul(ref));
    }
    std::vector<uint16_t> found;
    for (size_t i = 0; i < chapterNames_.size(); ++i) {
      if (chapterNames_[i] == ref) found.push_back(static_cast<uint16_t>(i));
    }
    if (found.empty()) throw SourceError(line, "no chapter is called \"" + ref + "\"");
    if (found.size() > 1) {
      throw SourceError(line, std::to_string(found.size()) + " chapters are called \"" + ref + "\"; give its number");
    }
    return found[0];
  }

  // Reads [title::][chapter][#target] and fills in the link. Chapters count from 0 in the source
  // but from 1 in the link: "Atlas::12#top" gives title "Atlas", chapter "13" and target "top".
  void ResolveLink(std::string_view destination, LinkSpec& link, int line) override {
    const std::string where = PlainArgument(destination, line, "link destination");
    // A text of asterisks alone marks a note, as does an empty text, since no other character is
    // found in either.
    const bool notes = link.text.find_first_not_of('*') == std::string::npos;
    const size_t title = where.find("::");
    std::string chapterPart = title == std::string::npos ? where : where.substr(title + 2);
    const size_t hash = chapterPart.rfind('#');
    if (hash != std::string::npos) {
      link.target = chapterPart.substr(hash + 1);
      chapterPart.resize(hash);
      if (link.target.empty()) throw SourceError(line, "no target name after '#'");
    }
    // A leading sign always means a relative step, so a chapter whose name begins with + or - must
    // be given by its number.
    const bool relative = !chapterPart.empty() && (chapterPart[0] == '+' || chapterPart[0] == '-');
    if (relative && !IsDigits(std::string_view(chapterPart).substr(1))) {
      throw SourceError(line, "\"" + chapterPart + "\" is not a relative chapter (+N or -N)");
    }

    if (title != std::string::npos) {
      // Another title: its chapters are known only by number.
      link.title = where.substr(0, title);
      if (link.title.empty()) throw SourceError(line, "no title before '::'");
      if (relative || chapterPart.empty()) {
        link.chapter = chapterPart;
      } else if (IsDigits(chapterPart) && chapterPart.size() <= 5) {
        link.chapter = std::to_string(std::stoul(chapterPart) + 1);
      } else {
        throw SourceError(line, "a chapter of another title is given by its number, not \"" + chapterPart + "\"");
      }
      if (Features().linkKinds && !link.kind) link.kind = notes ? kLinkKindNote : kLinkKindOtherChapter;
      return;
    }

    const uint16_t current = CurrentChapter();
    int64_t chapter = current;
    // The step is checked against the chapters of this title but stored as written, sign included.
    // From chapter 2, "+3" leads to chapter 5, which must exist.
    if (relative) {
      const int64_t offset = std::stoll(chapterPart.substr(1));
      chapter = current + (chapterPart[0] == '+' ? offset : -offset);
      if (chapter < 0 || chapter >= static_cast<int64_t>(chapterNames_.size())) {
        throw SourceError(line, "\"" + chapterPart + "\" leads outside the title's chapters");
      }
      link.chapter = chapterPart;
    } else if (!chapterPart.empty()) {
      chapter = ChapterRef(chapterPart, line);
      link.chapter = std::to_string(chapter + 1);
    }
    if (!link.target.empty()) checks_.push_back({static_cast<uint16_t>(chapter), link.target, line});
    if (Features().linkKinds && !link.kind) {
      // A kind set beforehand is kept. Otherwise the resolved chapter decides, so a link that
      // names its own chapter counts as one within the chapter.
      link.kind = notes ? kLinkKindNote : chapter == current ? kLinkKindChapter : kLinkKindOtherChapter;
    }
  }

  void AddTarget(const std::string& name, int line) override {
    // The last set belongs to the chapter being read: Line ends the paragraph before it runs a
    // command, so a chapter's targets are added before \chapter opens the next set.
    if (!targets_.back().insert(name).second) {
      throw SourceError(line, "the chapter has two targets called \"" + name + "\"");
    }
  }

  // Finds the list or makes it at its first entry; an empty name means the default list. The
  // reference holds only until another list is added, so it must not be kept beyond the entry at
  // hand.
  IndexListDescription& List(const std::string& requested, int line) {
    if (!title_.Features().indexLists) throw SourceError(line, "index lists need format 2, 3 or 4");
    const std::string name = requested.empty() ? kDefaultList : requested;
    if (!title_.Features().listDirectory && name != kDefaultList) {
      throw SourceError(line, "formats 2 and 3 hold one list, the index: \"" + name + "\" needs format 4");
    }
    if (name.size() > kMaxListName) throw SourceError(line, "the list name \"" + name + "\" is longer than 31 bytes");
    if (name == kFavoritesListNameBytes) {
      throw SourceError(line, "\"" + name + "\" is the favourites' list (use \\favorite)");
    }
    for (IndexListDescription& l : title_.lists) {
      if (l.name == name) return l;
    }
    title_.lists.push_back({name, {}});
    return title_.lists.back();
  }

  std::string AddIndexEntry(const std::string& list, const std::string& name, int line) override {
    IndexListDescription& l = List(list, line);
    // The index entry needs a place to jump to, so it gets a target of its own: "@1", "@2" and on,
    // counted anew in each chapter. It goes through AddTarget, so a clash with a target of that
    // name in the source is reported.
    const std::string target = "@" + std::to_string(++indexTargets_);
    AddTarget(target, line);
    l.entries.push_back({name, CurrentChapter(), target});
    return target;
  }

  uint16_t AddPicture(const std::string& file, int line) override {
    if (file.empty()) throw SourceError(line, "a picture needs a file name");
    // A file used again gets the number of its first use and is not read twice. The name is
    // compared as written, so two spellings of one path give two pictures.
    if (const auto known = pictureNumbers_.find(file); known != pictureNumbers_.end()) return known->second;
    if (!readFile_) throw SourceError(line, "a picture names a file, but this source is read without its folder");
    if (title_.pictures.size() >= kMaxPictures) throw SourceError(line, "a title holds at most 1000 pictures");
    std::vector<uint8_t> png;
    try {
      png = readFile_(file);
    } catch (const SourceError&) {
      throw;
    } catch (const std::bad_alloc&) {
      throw;
    } catch (const std::exception& e) {
      throw SourceError(line, "cannot read " + file + ": " + e.what());
    }
    if (!platform::IsPngStream(png)) throw SourceError(line, file + " is not a PNG picture");
    // The number is the picture's place in the list, so it must be taken before the picture is
    // added.
    const auto number = static_cast<uint16_t>(title_.pictures.size());
    title_.pictures.push_back(std::move(png));
    pictureNumbers_.emplace(file, number);
    return number;
  }

  void CheckTargets() const {
    for (const TargetCheck& c : checks_) {
      // The index is valid because the first look counts chapter lines just as the parse does, and
      // by now each of them has its set of targets.
      if (!targets_[c.chapter].count(c.target)) {
        throw SourceError(c.line, "chapter " + std::to_string(c.chapter) + " (\"" + chapterNames_[c.chapter] +
                                      "\") has no target called \"" + c.target + "\"");
      }
    }
  }

  // A favourite is named as the reader names a chapter: by its contents
  // name, or by its caption when it is not in the contents.
  void ResolveFavorites() {
    // Runs after the last chapter has ended, since captions_ gets its item only then.
    for (const auto& [chapter, line] : favorites_) {
      const std::string& name = hidden_[chapter] ? captions_[chapter] : chapterNames_[chapter];
      if (name.empty()) throw SourceError(line, "the favourite chapter has no name (a hidden chapter without a caption)");
      for (const FavoriteEntry& f : title_.favorites) {
        if (f.name == name) throw SourceError(line, "two favourites are called \"" + name + "\"");
      }
      title_.favorites.push_back({name, chapter});
    }
  }

  // The default state means no indent, so assigning a fresh Indent closes one.
  struct Indent {
    bool open = false;
    bool pending = false;  // opened, no paragraph written in it yet
    int percent = 0;
    bool hanging = false;
    int line = 0;
  };
  // A target that a link or entry expects, with the line to name if it is not there.
  struct TargetCheck {
    uint16_t chapter;
    std::string target;
    int line;
  };

  // Only a reference: the function must outlive the parser. It may be empty, and then a command
  // that needs a file is an error.
  const SourceFileReader& readFile_;
  TitleDescription title_;
  int line_ = 0;
  bool sawTitle_ = false;
  bool inContents_ = false;
  // The lines of header commands that need certain formats, 0 while not seen; CheckFormatFeatures
  // uses them both as flags and as the place to report.
  int idLine_ = 0, indexFirstLine_ = 0, coverLine_ = 0, introLine_ = 0;
  int introLines_ = 0;
  std::vector<std::string> chapterNames_;  // every chapter's, from the first look at the source
  std::vector<OpenSection> open_;

  // The chapter being read.
  bool chapter_ = false;
  std::string caption_;
  std::optional<ContentBuilder> builder_;  // made at the first content, after the caption
  Alignment align_ = Alignment::kLeft;
  Indent indent_;
  bool afterRule_ = false;
  bool paragraphInBlock_ = false;  // the last paragraph began inside an indented block
  int indexTargets_ = 0;
  ParagraphKind kind_ = ParagraphKind::kText;
  SourceSpan paragraph_;  // source text of the paragraph being read
  int paragraphLine_ = 0;
  bool inParagraph_ = false;

  // Per chapter read so far, and what is checked at the end.
  std::vector<bool> hidden_;
  std::vector<std::string> captions_;
  std::vector<std::set<std::string>> targets_;
  std::vector<TargetCheck> checks_;
  std::vector<std::pair<uint16_t, int>> favorites_;  // (chapter, line)
  std::map<std::string, uint16_t> pictureNumbers_;   // file as written -> record
};

// A new line command needs a row here and a handler. The last field is true for commands refused
// once the contents have begun; a row with false begins them.
const Parser::Command Parser::kCommands[] = {
    {"title", &Parser::OnTitle, true},         {"format", &Parser::OnFormat, true},
    {"id", &Parser::OnId, true},               {"indexfirst", &Parser::OnIndexFirst, true},
    {"cover", &Parser::OnCover, true},         {"intro", &Parser::OnIntro, true},
    {"introimage", &Parser::OnIntroImage, true}, {"book", &Parser::OnBook, false},
    {"section", &Parser::OnSection, false},    {"end", &Parser::OnEnd, false},
    {"chapter", &Parser::OnChapter, false},    {"caption", &Parser::OnCaption, false},
    {"align", &Parser::OnAlign, false},        {"indent", &Parser::OnIndent, false},
    {"hanging", &Parser::OnHanging, false},    {"endindent", &Parser::OnEndIndent, false},
    {"item", &Parser::OnItem, false},          {"rule", &Parser::OnRule, false},
    {"entry", &Parser::OnEntry, false},        {"favorite", &Parser::OnFavorite, false},
};

// The match is exact, case included. No match gives null, and Line then treats the line as text.
const Parser::Command* Parser::FindCommand(std::string_view name) {
  for (const Command& c : kCommands) {
    if (name == c.name) return &c;
  }
  return nullptr;
}

}  // namespace

// The parser lives for this one call, so its reference to readFile stays valid throughout.
TitleDescription ParseTitleSource(std::string_view source, const SourceFileReader& readFile) {
  return Parser(readFile).Parse(source);
}

}  // namespace quorvel::maker
