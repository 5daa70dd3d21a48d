#include "maker/source_parser.h"

#include <charconv>
#include <string>
#include <vector>

#include "maker/content_stream.h"
#include "maker/source_error.h"
#include "maker/source_text.h"

namespace quorvel::maker {
namespace {

constexpr size_t kMaxTitleName = 32;
constexpr size_t kMaxCoverCaption = 15;

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

size_t MaxContentsName(int format) { return format == 0 ? 79 : format == 1 ? 59 : 127; }

class Parser {
 public:
  TitleDescription Parse(std::string_view source) {
    size_t pos = 0;
    while (pos <= source.size()) {
      size_t end = source.find('\n', pos);
      if (end == std::string_view::npos) end = source.size();
      ++line_;
      Line(source.substr(pos, end - pos));
      pos = end + 1;
    }
    EndChapter();
    while (!open_.empty()) CloseSection();
    if (!sawTitle_) throw SourceError(0, "the source has no \\title line");
    if (title_.contents.empty()) throw SourceError(0, "the title has no contents (add a \\book and a \\chapter)");
    return std::move(title_);
  }

 private:
  struct Command {
    const char* name;
    void (Parser::*run)(std::string_view argument);
    bool header;  // before the contents only
  };
  static const Command kCommands[];

  struct OpenSection {
    ContentsNode node;
    int line;
  };

  void Line(std::string_view raw) {
    const std::string_view text = Trim(raw);
    if (text.empty()) {
      EndParagraph();
      return;
    }
    if (text.front() == '%') return;
    if (text.front() == '\\') {
      size_t end = 1;
      while (end < text.size() && text[end] != ' ' && text[end] != '\t' && text[end] != '[') ++end;
      const std::string_view name = text.substr(1, end - 1);
      if (const Command* c = FindCommand(name)) {
        EndParagraph();
        if (c->header && inContents_) {
          throw SourceError(line_, "\\" + std::string(name) + " belongs before the contents");
        }
        if (!c->header) inContents_ = true;
        (this->*c->run)(text.substr(end));
        return;
      }
    }
    std::string bytes = InlineText(text, line_);
    if (!chapter_) throw SourceError(line_, "text outside a chapter (start one with \\chapter NAME)");
    if (inParagraph_) paragraph_ += ' ';
    paragraph_ += bytes;
    inParagraph_ = true;
  }

  static const Command* FindCommand(std::string_view name);

  void EndParagraph() {
    if (!inParagraph_) return;
    paragraphs_.push_back(std::move(paragraph_));
    paragraph_.clear();
    inParagraph_ = false;
  }

  void EndChapter() {
    EndParagraph();
    if (!chapter_) return;
    title_.chapters.push_back(MakeChapterStream(caption_, paragraphs_));
    paragraphs_.clear();
    chapter_ = false;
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

  uint32_t Number(std::string_view argument, const char* command, uint32_t max) {
    const std::string_view a = Trim(argument);
    uint64_t value = 0;
    const auto [end, ec] = std::from_chars(a.data(), a.data() + a.size(), value);
    if (a.empty() || ec != std::errc() || end != a.data() + a.size() || value > max) {
      throw SourceError(line_, std::string("\\") + command + " needs a number from 0 to " + std::to_string(max) +
                                   ", not \"" + std::string(a) + "\"");
    }
    return static_cast<uint32_t>(value);
  }

  void NoArgument(std::string_view argument, const char* command) {
    if (!Trim(argument).empty()) throw SourceError(line_, std::string("\\") + command + " takes no argument");
  }

  // Header commands.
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
  void CheckFormatFeatures() {
    if (title_.format < 2 && idLine_) throw SourceError(idLine_, "\\id needs format 2, 3 or 4");
    if (title_.format < 2 && indexFirstLine_) throw SourceError(indexFirstLine_, "\\indexfirst needs format 2, 3 or 4");
    if (title_.format != 4 && coverLine_) throw SourceError(coverLine_, "\\cover needs format 4");
  }

  // Contents commands.
  void Append(ContentsNode node) {
    if (open_.empty()) {
      title_.contents.push_back(std::move(node));
    } else {
      open_.back().node.children.push_back(std::move(node));
    }
  }
  void OpenNew(std::string_view a, const char* command, bool top) {
    EndChapter();
    if (top && !open_.empty()) {
      throw SourceError(line_, "\\book starts a top-level section: close the open sections with \\end first");
    }
    open_.push_back({ContentsNode::Section(Name(a, command)), line_});
  }
  void OnBook(std::string_view a) { OpenNew(a, "book", true); }
  void OnSection(std::string_view a) { OpenNew(a, "section", false); }
  void CloseSection() {
    OpenSection s = std::move(open_.back());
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
    if (!a.empty() && a.front() == '[') {
      const size_t close = a.find(']');
      if (close == std::string_view::npos) throw SourceError(line_, "\\chapter[ without its ]");
      const std::string_view option = a.substr(1, close - 1);
      if (option != "hidden") {
        throw SourceError(line_, "unknown chapter option [" + std::string(option) + "] (known: [hidden])");
      }
      hidden = true;
      a.remove_prefix(close + 1);
    }
    const std::string name = Name(a, "chapter");
    if (title_.chapters.size() >= 32767) throw SourceError(line_, "a title holds at most 32767 chapters");
    const auto index = static_cast<uint16_t>(title_.chapters.size());
    if (!hidden) Append(ContentsNode::Chapter(index, name));
    chapter_ = true;
    caption_ = name;
  }
  void OnCaption(std::string_view a) {
    if (!chapter_) throw SourceError(line_, "\\caption outside a chapter");
    if (!paragraphs_.empty()) throw SourceError(line_, "\\caption belongs before the chapter's text");
    caption_ = ToDeviceText(Trim(a), line_);
  }

  TitleDescription title_;
  int line_ = 0;
  bool sawTitle_ = false;
  bool inContents_ = false;
  int idLine_ = 0, indexFirstLine_ = 0, coverLine_ = 0;
  std::vector<OpenSection> open_;
  bool chapter_ = false;
  std::string caption_;
  std::vector<std::string> paragraphs_;
  std::string paragraph_;  // content stream bytes of the paragraph being read
  bool inParagraph_ = false;
};

const Parser::Command Parser::kCommands[] = {
    {"title", &Parser::OnTitle, true},     {"format", &Parser::OnFormat, true},
    {"id", &Parser::OnId, true},           {"indexfirst", &Parser::OnIndexFirst, true},
    {"cover", &Parser::OnCover, true},     {"book", &Parser::OnBook, false},
    {"section", &Parser::OnSection, false}, {"end", &Parser::OnEnd, false},
    {"chapter", &Parser::OnChapter, false}, {"caption", &Parser::OnCaption, false},
};

const Parser::Command* Parser::FindCommand(std::string_view name) {
  for (const Command& c : kCommands) {
    if (name == c.name) return &c;
  }
  return nullptr;
}

}  // namespace

TitleDescription ParseTitleSource(std::string_view source) { return Parser().Parse(source); }

}  // namespace quorvel::maker
