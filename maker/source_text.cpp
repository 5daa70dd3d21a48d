/*
 * Turns a paragraph of title source into content stream codes in one left-to-right pass.
 * InlineWriter gathers literal characters in a pending run; on meeting a command it flushes that
 * run through ToDeviceText and then runs the handler found in a table, so text and codes reach the
 * ContentBuilder in source order. Style and colour commands recurse into their braces while stacks
 * record what is still open. Links, targets, index entries and pictures go through the
 * InlineContext before their code is written. SourceSpan maps byte offsets back to source lines,
 * so that faults carry a line.
 */
#include "maker/source_text.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <optional>

#include "maker/maker_error.h"
#include "maker/source_error.h"
#include "platform/code_page.h"

namespace quorvel::maker {
namespace {

std::string CodePoint(char16_t c) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>(c));
  return buf;
}

// Letters alone form a command name, so a digit, space or brace ends it; a space after the name is
// not consumed and stays in the text.
bool IsCommandChar(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
// Shared by Sequence and PlainArgument, so paragraph text and plain arguments accept the same
// escapes.
bool IsEscaped(char c) { return c == '\\' || c == '{' || c == '}' || c == '%'; }

struct NamedColour {
  const char* name;
  uint32_t rgb;
};
constexpr NamedColour kColours[] = {
    {"black", 0x000000}, {"white", 0xFFFFFF}, {"red", 0xFF0000},    {"green", 0x008000},
    {"blue", 0x0000FF},  {"maroon", 0x800000}, {"navy", 0x000080},  {"purple", 0x800080},
    {"teal", 0x008080},  {"olive", 0x808000},  {"gray", 0x808080},  {"grey", 0x808080},
};

// Names are tried first and match in lower case only; hex digits may be in either case. Six digits
// fill at most 24 bits, so v cannot overflow: "008080" runs 0, 0, 8, 128, 2056, 32896, which is
// 0x8080.
std::optional<uint32_t> ParseColour(std::string_view s) {
  for (const NamedColour& c : kColours) {
    if (s == c.name) return c.rgb;
  }
  if (s.size() != 6) return std::nullopt;
  uint32_t v = 0;
  for (char c : s) {
    int d;
    if (c >= '0' && c <= '9') {
      d = c - '0';
    } else if (c >= 'a' && c <= 'f') {
      d = c - 'a' + 10;
    } else if (c >= 'A' && c <= 'F') {
      d = c - 'A' + 10;
    } else {
      return std::nullopt;
    }
    v = v * 16 + static_cast<uint32_t>(d);
  }
  return v;
}

enum class Style : uint8_t { kBold, kItalic, kUnderline, kReverse };

// Serves one paragraph: it keeps a reference to the span and a view of its text, so the span must
// outlive it. Handlers start with pos_ just after the command name and must leave it after their
// last argument.
class InlineWriter {
 public:
  InlineWriter(const SourceSpan& span, ContentBuilder& out, InlineContext& context)
      : span_(span), text_(span.text), out_(out), context_(context) {}

  void Run() { Sequence(std::nullopt); }

 private:
  struct Command {
    const char* name;
    void (InlineWriter::*run)();
  };
  static const Command kCommands[];
  static const Command* Find(std::string_view name);

  int Line(size_t pos) const { return span_.LineAt(pos); }
  [[noreturn]] void Fail(size_t pos, const std::string& message) const { throw SourceError(Line(pos), message); }

  // Must run before any code goes to out_, or the pending text would land behind that code. The
  // whole run is converted at once, so a conversion fault is reported at the line where the run
  // began.
  void Flush() {
    if (plain_.empty()) return;
    out_.Text(ToDeviceText(plain_, Line(plainStart_)));
    plain_.clear();
  }

  // Parses up to the end of the text, or, inside a group opened at
  // `open`, up to its closing brace.
  void Sequence(std::optional<size_t> open) {
    while (pos_ < text_.size()) {
      const char c = text_[pos_];
      // At the top level open is empty, so a '}' there falls through to the bare brace error
      // below.
      if (c == '}' && open) {
        Flush();
        ++pos_;
        return;
      }
      if (c == '{' || c == '}') {
        Fail(pos_, std::string("a bare '") + c + "' in the text (write \\" + c + " for the character)");
      }
      if (c != '\\') {
        if (plain_.empty()) plainStart_ = pos_;
        plain_ += c;
        ++pos_;
        continue;
      }
      // Has to come before the read of text_[pos_ + 1], which would otherwise run past the view.
      if (pos_ + 1 == text_.size()) Fail(pos_, "a backslash at the end of the text (write \\\\ for one)");
      const char next = text_[pos_ + 1];
      if (IsEscaped(next)) {
        if (plain_.empty()) plainStart_ = pos_;
        plain_ += next;
        pos_ += 2;
        continue;
      }
      size_t end = pos_ + 1;
      while (end < text_.size() && IsCommandChar(text_[end])) ++end;
      if (end == pos_ + 1) Fail(pos_, std::string("unknown escape \\") + next);
      const std::string name(text_.substr(pos_ + 1, end - pos_ - 1));
      const Command* command = Find(name);
      Flush();
      if (!command) Fail(pos_, "unknown command \\" + name);
      // Handlers report errors through command_ and commandName_, and commands nested in a group
      // overwrite both, so a handler must use them before it calls StyledGroup.
      command_ = pos_;
      commandName_ = name;
      pos_ = end;
      try {
        (this->*command->run)();
      } catch (const MakerError& e) {
        // A MakerError has no source line here, so it is rethrown as a SourceError at the
        // command's line.
        Fail(command_, e.what());
      }
    }
    // The text ended inside a group; the error points at the opening brace, not at the end of the
    // paragraph.
    if (open) Fail(*open, "a '{' without its '}'");
    Flush();
  }

  // ---- arguments ----
  std::optional<std::string_view> Option() {
    if (pos_ >= text_.size() || text_[pos_] != '[') return std::nullopt;
    // The first ']' closes the option, with no nesting or escapes. "[]" yields an empty view,
    // which differs from no option: \index takes it as the default list, while KindDigit refuses
    // it.
    const size_t close = text_.find(']', pos_);
    if (close == std::string_view::npos) Fail(pos_, "\\" + commandName_ + "[ without its ]");
    const std::string_view option = text_.substr(pos_ + 1, close - pos_ - 1);
    pos_ = close + 1;
    return option;
  }
  bool GroupFollows() const { return pos_ < text_.size() && text_[pos_] == '{'; }
  std::string_view RawGroup(const char* what) {
    if (!GroupFollows()) Fail(command_, "\\" + commandName_ + " needs {" + what + "}");
    const auto [content, after] = BracedArgument(text_, pos_, Line(pos_));
    pos_ = after;
    return content;
  }
  std::string PlainGroup(const char* what) {
    // Saved because RawGroup moves pos_, and the order in which call arguments are evaluated is
    // not fixed.
    const size_t at = pos_;
    return PlainArgument(RawGroup(what), Line(at), what);
  }
  void StyledGroup() {
    if (!GroupFollows()) Fail(command_, "\\" + commandName_ + " needs {text}");
    // Sequence starts after the brace and consumes the closing one itself, so nested groups are
    // nested calls.
    const size_t open = pos_++;
    Sequence(open);
  }
  // A command without arguments may be followed by {} to end its name.
  void NoArguments() {
    // "\caps{}Word" needs the braces, since "\capsWord" would be looked up as one name. At the end
    // of the text substr gives an empty view, which does not match.
    if (text_.substr(pos_, 2) == "{}") pos_ += 2;
  }
  uint8_t KindDigit(std::string_view option) {
    if (!context_.Features().linkKinds) Fail(command_, "kinds ([digit]) need format 4");
    if (option.size() != 1 || option[0] < '0' || option[0] > '9') {
      Fail(command_, "a kind is one digit 0-9, not [" + std::string(option) + "]");
    }
    return static_cast<uint8_t>(option[0] - '0');
  }

  // ---- styles and colours ----
  void Apply(Style s) {
    switch (s) {
      case Style::kBold:
        out_.Bold();
        break;
      case Style::kItalic:
        out_.Italic();
        break;
      case Style::kUnderline:
        out_.Underline();
        break;
      case Style::kReverse:
        out_.Reverse();
        break;
    }
  }
  // The style codes can only add or clear all: closing one re-adds the
  // others still open.
  void RestoreStyles() {
    out_.Plain();
    for (Style s : styles_) Apply(s);
  }
  // The style is popped before RestoreStyles so that the closed one is not re-added. In \b{x \i{y}
  // z} the end of the italic group writes plain, then bold. Nesting \b in \b stacks it twice, so
  // the outer text stays bold.
  void Styled(Style s) {
    Apply(s);
    styles_.push_back(s);
    StyledGroup();
    styles_.pop_back();
    RestoreStyles();
  }
  void OnBold() { Styled(Style::kBold); }
  void OnItalic() { Styled(Style::kItalic); }
  void OnUnderline() { Styled(Style::kUnderline); }
  void OnReverse() { Styled(Style::kReverse); }
  // Closing a group returns to the enclosing colour: \colour{red}{a \colour{teal}{b} c} writes
  // red, teal, red and finally the default colour.
  void OnColour() {
    const std::string_view spec = RawGroup("colour");
    const std::optional<uint32_t> rgb = ParseColour(spec);
    if (!rgb) Fail(command_, "colour \"" + std::string(spec) + "\" is neither RRGGBB nor a colour name");
    out_.Colour(*rgb);
    colours_.push_back(*rgb);
    StyledGroup();
    colours_.pop_back();
    RestoreColour();
  }
  void RestoreColour() {
    if (colours_.empty()) {
      out_.DefaultColour();
    } else {
      out_.Colour(colours_.back());
    }
  }

  // ---- links and targets ----
  void WriteLink(LinkSpec& link) {
    out_.Link(link);
    // A link ends in plain style, and a web link in the default colour.
    if (!styles_.empty()) RestoreStyles();
    // An explicit kind wins; if none is set even after ResolveLink, DefaultLinkKind decides.
    const bool web = context_.Features().linkKinds && link.kind.value_or(DefaultLinkKind(link)) == kLinkKindWeb;
    if (web && !colours_.empty()) RestoreColour();
  }
  // The kind is stored before ResolveLink so that the context can see whether one was given. The
  // destination is passed raw, with its escapes still in place.
  void OnLink() {
    const std::optional<std::string_view> option = Option();
    LinkSpec link;
    if (option) link.kind = KindDigit(*option);
    link.text = PlainGroup("link text");
    const size_t at = pos_;
    const std::string_view destination = RawGroup("destination");
    context_.ResolveLink(destination, link, Line(at));
    WriteLink(link);
  }
  void OnWeb() {
    if (!context_.Features().linkKinds) Fail(command_, "web links need format 4");
    LinkSpec link;
    link.kind = kLinkKindWeb;
    link.text = PlainGroup("link text");
    link.title = PlainGroup("web address");
    if (link.title.empty()) Fail(command_, "\\web needs an address");
    WriteLink(link);
  }
  void OnTarget() {
    const std::optional<std::string_view> option = Option();
    TargetSpec target;
    if (option) target.kind = KindDigit(*option);
    target.name = PlainGroup("target name");
    if (GroupFollows()) {
      if (!context_.Features().linkKinds) Fail(command_, "target labels need format 4");
      target.label = PlainGroup("target label");
    }
    // Registered before the code is written, so a name the context refuses never reaches the
    // stream.
    context_.AddTarget(target.name, Line(command_));
    out_.Target(target);
  }
  // The entry's name goes to the context; the stream receives just a target, under the name the
  // context returns.
  void OnIndex() {
    const std::optional<std::string_view> option = Option();
    const std::string list = option ? ToDeviceText(*option, Line(command_)) : std::string();
    const std::string name = PlainGroup("index entry");
    TargetSpec target;
    target.name = context_.AddIndexEntry(list, name, Line(command_));
    out_.Target(target);
  }

  // ---- pictures ----
  void OnImage() {
    const std::string file = PlainGroup("picture file");
    out_.Anchor(context_.AddPicture(file, Line(command_)), kAnchorKindImage);
  }
  void OnTable() {
    const std::optional<std::string_view> option = Option();
    uint8_t kind = kAnchorKindTable;
    if (option) {
      // Zero marks a bad option, as valid kinds start at 1: "[3]" gives 3, while "[0]", "[12]" and
      // "[]" are refused.
      kind = option->size() == 1 && (*option)[0] >= '1' && (*option)[0] <= '9' ? static_cast<uint8_t>((*option)[0] - '0') : 0;
      if (kind == 0) Fail(command_, "a table's kind is one digit 1-9, not [" + std::string(*option) + "]");
    }
    const std::string file = PlainGroup("picture file");
    out_.Anchor(context_.AddPicture(file, Line(command_)), kind);
  }

  // ---- single codes ----
  void OnBullet() {
    NoArguments();
    out_.Bullet();
  }
  void OnNumber() {
    NoArguments();
    out_.Number();
  }
  void OnCap() {
    NoArguments();
    out_.CapitaliseNext();
  }
  void OnCaps() {
    NoArguments();
    out_.Capitals();
  }
  void OnBreak() {
    NoArguments();
    out_.LineBreak();
  }

  const SourceSpan& span_;
  std::string_view text_;
  ContentBuilder& out_;
  InlineContext& context_;
  size_t pos_ = 0;
  std::string plain_;  // UTF-8 not yet converted
  // Meaningful only while plain_ is not empty.
  size_t plainStart_ = 0;
  size_t command_ = 0;  // where the command being run starts
  std::string commandName_;
  // Open groups, outermost first; RestoreStyles replays them in this order.
  std::vector<Style> styles_;
  std::vector<uint32_t> colours_;
};

// Whole names are compared, so "cap" and "caps" do not clash and row order does not matter. A new
// name must consist of letters, or Sequence would never read it in full.
const InlineWriter::Command InlineWriter::kCommands[] = {
    {"b", &InlineWriter::OnBold},          {"i", &InlineWriter::OnItalic},
    {"u", &InlineWriter::OnUnderline},     {"rev", &InlineWriter::OnReverse},
    {"colour", &InlineWriter::OnColour},   {"color", &InlineWriter::OnColour},
    {"link", &InlineWriter::OnLink},       {"web", &InlineWriter::OnWeb},
    {"target", &InlineWriter::OnTarget},   {"index", &InlineWriter::OnIndex},
    {"bullet", &InlineWriter::OnBullet},   {"number", &InlineWriter::OnNumber},
    {"cap", &InlineWriter::OnCap},         {"caps", &InlineWriter::OnCaps},
    {"br", &InlineWriter::OnBreak},        {"image", &InlineWriter::OnImage},
    {"table", &InlineWriter::OnTable},
};

const InlineWriter::Command* InlineWriter::Find(std::string_view name) {
  for (const Command& k : kCommands) {
    if (name == k.name) return &k;
  }
  return nullptr;
}

}  // namespace

std::string ToDeviceText(std::string_view utf8, int line) {
  const std::u16string wide = platform::Utf8ToUtf16(utf8);
  std::string out;
  out.reserve(wide.size());
  for (char16_t c : wide) {
    // Tabs are replaced before the control character check, which would refuse them; a line feed
    // is refused.
    if (c == u'\t') c = u' ';
    // U+FFFD is taken as the converter's mark for malformed input, so one written in the source is
    // refused too.
    if (c == 0xFFFD) throw SourceError(line, "the text is not valid UTF-8");
    if (c < 0x20 || c == 0x7F) throw SourceError(line, "control character " + CodePoint(c) + " in the text");
    const uint8_t b = platform::WideCharToAnsi(c);
    // A '?' that did not come from a '?' is treated as the sign of a missing mapping.
    if (b == '?' && c != u'?') {
      throw SourceError(line, "character " + CodePoint(c) + " has no byte in the device code page (Windows-1252)");
    }
    out.push_back(static_cast<char>(b));
  }
  return out;
}

void SourceSpan::Append(std::string_view line, int number) {
  if (!text.empty()) text += ' ';
  lines.emplace_back(text.size(), number);
  text += line;
}

// Takes the last entry starting at or before pos; a position past the end gives the last line, and
// a span without lines gives 0.
int SourceSpan::LineAt(size_t pos) const {
  int line = lines.empty() ? 0 : lines.front().second;
  for (const auto& [offset, number] : lines) {
    if (offset > pos) break;
    line = number;
  }
  return line;
}

std::pair<std::string_view, size_t> BracedArgument(std::string_view text, size_t pos, int line) {
  int depth = 0;
  for (size_t i = pos; i < text.size(); ++i) {
    if (text[i] == '\\') {
      // Skips the escaped character so that an escaped brace does not change the depth: "{a\}b}"
      // from 0 yields "a\}b" and position 6.
      ++i;
    } else if (text[i] == '{') {
      ++depth;
    } else if (text[i] == '}' && --depth == 0) {
      return {text.substr(pos + 1, i - pos - 1), i + 1};
    }
  }
  throw SourceError(line, "a '{' without its '}'");
}

// Resolves escapes first and converts afterwards. Nested braces that BracedArgument let through
// are refused here.
std::string PlainArgument(std::string_view utf8, int line, const char* what) {
  std::string plain;
  for (size_t i = 0; i < utf8.size(); ++i) {
    const char c = utf8[i];
    if (c == '{' || c == '}') {
      throw SourceError(line, std::string("a bare '") + c + "' in the " + what + " (write \\" + c + " for the character)");
    }
    if (c != '\\') {
      plain += c;
      continue;
    }
    if (i + 1 < utf8.size() && IsEscaped(utf8[i + 1])) {
      plain += utf8[++i];
      continue;
    }
    // Reached by a command as well as by a lone backslash at the end.
    throw SourceError(line, std::string("the ") + what + " holds text only (escapes allowed, no commands)");
  }
  return ToDeviceText(plain, line);
}

void WriteInlineText(const SourceSpan& span, ContentBuilder& out, InlineContext& context) {
  // A new writer for each call means that open styles and colours do not carry over from one
  // paragraph's parse to the next.
  InlineWriter(span, out, context).Run();
}

}  // namespace quorvel::maker
