#include "import/title_assembler.h"

#include <map>
#include <unordered_map>

#include "import/import_error.h"

namespace quorvel::importer {
namespace {

constexpr size_t kMaxCaption = 32;
constexpr size_t kMaxTitleName = 32;
constexpr size_t kMaxCoverCaption = 15;

size_t MaxContentsName(int format) { return format == 0 ? 79 : format == 1 ? 59 : 127; }

// At most max bytes, cut at a space when one is near the end.
std::string Cut(const std::string& s, size_t max) {
  if (s.size() <= max) return s;
  std::string out = s.substr(0, max);
  const size_t space = out.rfind(' ');
  if (space != std::string::npos && space > max / 2) out.resize(space);
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

std::string PlainText(const ImportedParagraph& p) {
  std::string text;
  for (const ImportedRun& r : p.runs) {
    if (r.kind == ImportedRun::Kind::kText || r.kind == ImportedRun::Kind::kLink) text += r.text;
  }
  return text;
}

bool OnlyTextAndTargets(const ImportedParagraph& p) {
  for (const ImportedRun& r : p.runs) {
    if (r.kind != ImportedRun::Kind::kText && r.kind != ImportedRun::Kind::kTarget) return false;
  }
  return true;
}

// A chapter's stream holds at most 32767 phrase codes, one per byte at
// worst: a chapter whose paragraphs come to more than this many bytes (an
// estimate: their text and a few bytes per run) is split between
// paragraphs into parts that follow it, named after it.
constexpr size_t kMaxChapterBytes = 28000;

size_t EstimatedBytes(const ImportedParagraph& p) {
  size_t n = 4;
  for (const ImportedRun& r : p.runs) n += r.text.size() + (r.kind == ImportedRun::Kind::kText ? 2 : 8 + r.key.size());
  return n;
}

void SplitLongChapters(std::vector<ImportedChapter>& chapters) {
  std::vector<ImportedChapter> out;
  for (ImportedChapter& ch : chapters) {
    size_t bytes = 0;
    for (const ImportedParagraph& p : ch.paragraphs) bytes += EstimatedBytes(p);
    if (bytes <= kMaxChapterBytes) {
      out.push_back(std::move(ch));
      continue;
    }
    std::vector<ImportedParagraph> paragraphs = std::move(ch.paragraphs);
    ch.paragraphs.clear();
    const std::string base = ch.name.empty() ? ch.title : ch.name;
    out.push_back(std::move(ch));
    size_t part = 1;
    bytes = 0;
    for (ImportedParagraph& p : paragraphs) {
      const size_t n = EstimatedBytes(p);
      if (bytes > 0 && bytes + n > kMaxChapterBytes) {
        ImportedChapter next;
        next.doc = out.back().doc;
        next.title = out.back().title;
        next.name = base.empty() ? std::string() : base + " (" + std::to_string(++part) + ")";
        out.push_back(std::move(next));
        bytes = 0;
      }
      bytes += n;
      out.back().paragraphs.push_back(std::move(p));
    }
  }
  chapters = std::move(out);
}

struct Place {
  uint16_t chapter = 0;
  std::string target;
};

class Assembler {
 public:
  Assembler(ImportedBook& book, int format) : book_(book), format_(format) {}

  maker::TitleDescription Build() {
    if (book_.chapters.empty()) throw ImportError("the book has no chapters to import");
    SplitLongChapters(book_.chapters);
    if (book_.chapters.size() > 0xFFFE) throw ImportError("the book has more chapters than a title holds (65534)");
    title_.format = format_;
    title_.name = TitleNameFor(book_.name);
    title_.titleId = title_.Features().titleId ? book_.titleId : 0;
    Captions();
    Places();
    // Each chapter's paragraphs go once its stream is made (names stay for the contents).
    title_.chapters.reserve(book_.chapters.size());
    for (size_t c = 0; c < book_.chapters.size(); ++c) {
      title_.chapters.push_back(Stream(c));
      std::vector<ImportedParagraph>().swap(book_.chapters[c].paragraphs);
    }
    Contents();
    if (title_.Features().intro && !book_.coverImage.empty()) {
      title_.introImage = book_.coverImage;
      title_.introText = book_.coverText.empty() ? title_.name : book_.coverText;
      title_.coverCaption = Cut(book_.coverCaption.empty() ? title_.name : book_.coverCaption, kMaxCoverCaption);
      book_.counts.cover = true;
    }
    title_.pictures = std::move(book_.pictures);
    return std::move(title_);
  }

 private:
  void Captions() {
    captions_.resize(book_.chapters.size());
    for (size_t c = 0; c < book_.chapters.size(); ++c) {
      ImportedChapter& ch = book_.chapters[c];
      std::string caption;
      if (!ch.paragraphs.empty() && ch.paragraphs[0].heading && OnlyTextAndTargets(ch.paragraphs[0])) {
        const std::string text = PlainText(ch.paragraphs[0]);
        if (!text.empty() && text.size() <= kMaxCaption) {
          caption = text;
          // The heading's targets move to the next paragraph's start.
          std::vector<ImportedRun> targets;
          for (ImportedRun& r : ch.paragraphs[0].runs) {
            if (r.kind == ImportedRun::Kind::kTarget) targets.push_back(std::move(r));
          }
          ch.paragraphs.erase(ch.paragraphs.begin());
          if (!targets.empty()) {
            if (ch.paragraphs.empty() || ch.paragraphs[0].rule) ch.paragraphs.insert(ch.paragraphs.begin(), {});
            auto& runs = ch.paragraphs[0].runs;
            runs.insert(runs.begin(), targets.begin(), targets.end());
          }
        }
      }
      if (caption.empty() && !ch.paragraphs.empty() && ch.paragraphs[0].heading) caption = PlainText(ch.paragraphs[0]);
      if (caption.empty()) caption = ch.name;
      if (caption.empty()) caption = ch.title;
      if (caption.empty()) caption = "Chapter " + std::to_string(c + 1);
      captions_[c] = Cut(caption, kMaxCaption);
      if (ch.name.empty()) ch.name = caption;
    }
  }

  // Target names for the keys something leads to, and each document's first chapter.
  void Places() {
    for (size_t c = 0; c < book_.chapters.size(); ++c) {
      const ImportedChapter& ch = book_.chapters[c];
      docs_.emplace(ch.doc, static_cast<uint16_t>(c));
      std::set<std::string> used;
      for (const ImportedParagraph& p : ch.paragraphs) {
        for (const ImportedRun& r : p.runs) {
          if (r.kind != ImportedRun::Kind::kTarget || !book_.linkedKeys.count(r.key) || places_.count(r.key)) continue;
          std::string name = r.key.substr(r.key.find('#') + 1);
          bool plain = !name.empty() && name.size() <= maker::kMaxTargetName;
          for (char ch8 : name) plain = plain && static_cast<uint8_t>(ch8) >= 0x21 && static_cast<uint8_t>(ch8) < 0x7F;
          if (!plain || used.count(name)) name = "t" + std::to_string(used.size() + 1);
          while (used.count(name)) name += "x";
          used.insert(name);
          places_[r.key] = {static_cast<uint16_t>(c), name};
        }
      }
    }
  }

  std::optional<Place> Find(const std::string& key) const {
    if (const auto at = places_.find(key); at != places_.end()) return at->second;
    const std::string doc = key.substr(0, key.find('#'));
    if (const auto at = docs_.find(doc); at != docs_.end()) return Place{at->second, ""};
    return std::nullopt;
  }

  void SetStyle(maker::ContentBuilder& b, const ImportedRun& r) {
    if ((style_ & ~r.style) != 0) {
      b.Plain();
      style_ = 0;
    }
    const uint8_t add = r.style & ~style_;
    if (add & kStyleBold) b.Bold();
    if (add & kStyleItalic) b.Italic();
    if (add & kStyleUnderline) b.Underline();
    if (add & kStyleReverse) b.Reverse();
    style_ = r.style;
    if (r.hasColour != hasColour_ || (r.hasColour && r.colour != colour_)) {
      if (r.hasColour) {
        b.Colour(r.colour);
      } else {
        b.DefaultColour();
      }
      hasColour_ = r.hasColour;
      colour_ = r.colour;
    }
  }

  void Run(maker::ContentBuilder& b, size_t c, const ImportedRun& r) {
    switch (r.kind) {
      case ImportedRun::Kind::kText:
        if (r.text.empty()) break;
        SetStyle(b, r);
        b.Text(r.text);
        break;
      case ImportedRun::Kind::kLineBreak:
        b.LineBreak();
        break;
      case ImportedRun::Kind::kNumber:
        b.Number();
        break;
      case ImportedRun::Kind::kTarget:
        if (const auto at = places_.find(r.key); at != places_.end() && at->second.chapter == c) {
          b.Target({at->second.target, "", 0});
        }
        break;
      case ImportedRun::Kind::kPicture:
        b.Anchor(r.picture, r.pictureKind);
        break;
      case ImportedRun::Kind::kLink: {
        if (r.text.empty()) break;
        maker::LinkSpec link;
        link.text = r.text;
        if (r.web) {
          if (!title_.Features().linkKinds || r.key.size() > maker::kMaxLinkTitle) {
            ++book_.counts.webLinksAsText;
            b.Text(r.text);
            break;
          }
          link.title = r.key;
          link.kind = maker::kLinkKindWeb;
        } else {
          const std::optional<Place> place = Find(r.key);
          if (!place) {
            ++book_.counts.linksUnresolved;
            b.Text(r.text);
            break;
          }
          if (place->chapter != c) link.chapter = std::to_string(place->chapter + 1);
          link.target = place->target;
        }
        b.Link(link);
        break;
      }
    }
  }

  std::string Stream(size_t c) {
    const ImportedChapter& ch = book_.chapters[c];
    maker::ContentBuilder b(format_);
    b.Caption(captions_[c]);
    bool afterRule = false;
    style_ = 0;
    hasColour_ = false;
    for (const ImportedParagraph& p : ch.paragraphs) {
      if (p.rule) {
        if (!afterRule) b.Paragraph();
        b.Rule(p.ruleKind);
        afterRule = true;
        style_ = 0;
        continue;
      }
      const int indent = std::min(p.indent, p.hanging ? 77 : 50);
      if (indent > 0) {
        b.IndentStart(indent, p.hanging);
      } else if (!afterRule) {
        b.Paragraph();
      }
      afterRule = false;
      if (p.align != maker::Alignment::kLeft) b.Align(p.align);
      for (const ImportedRun& r : p.runs) Run(b, c, r);
      if (style_ != 0) b.Plain();
      style_ = 0;
      if (indent > 0) b.IndentEnd();
    }
    if (hasColour_) b.DefaultColour();
    return b.Finish();
  }

  // Entries as tree nodes; chapters already in the tree are left out (their children stay).
  void Entries(const std::vector<ImportedEntry>& entries, std::vector<maker::ContentsNode>& out) {
    for (const ImportedEntry& e : entries) {
      std::optional<uint16_t> chapter;
      if (!e.key.empty()) {
        if (const std::optional<Place> place = Find(e.key); place && !inTree_.count(place->chapter)) {
          chapter = place->chapter;
          inTree_.insert(*chapter);
        }
      }
      const std::string name =
          Cut(e.name.empty() ? (chapter ? captions_[*chapter] : std::string("Section")) : e.name, MaxContentsName(format_));
      std::vector<maker::ContentsNode> children;
      Entries(e.children, children);
      if (children.empty()) {
        if (chapter) out.push_back(maker::ContentsNode::Chapter(*chapter, name));
        continue;
      }
      if (chapter) children.insert(children.begin(), maker::ContentsNode::Chapter(*chapter, name));
      out.push_back(maker::ContentsNode::Section(name, std::move(children)));
    }
  }

  void Contents() {
    Entries(book_.contents, title_.contents);
    const bool numbered = title_.Features().numberedContents;
    if (numbered || title_.contents.empty()) {
      // Numbered contents number chapters in tree order: every chapter, in order, at the top.
      if (numbered && !title_.contents.empty()) ++book_.counts.contentsFlattened;
      title_.contents.clear();
      for (size_t c = 0; c < book_.chapters.size(); ++c) {
        title_.contents.push_back(maker::ContentsNode::Chapter(
            static_cast<uint16_t>(c), Cut(book_.chapters[c].name, MaxContentsName(format_))));
      }
    }
  }

  ImportedBook& book_;
  int format_;
  maker::TitleDescription title_;
  std::vector<std::string> captions_;
  std::unordered_map<std::string, Place> places_;
  std::unordered_map<std::string, uint16_t> docs_;
  std::set<uint16_t> inTree_;
  uint8_t style_ = 0;
  bool hasColour_ = false;
  uint32_t colour_ = 0;
};

}  // namespace

maker::TitleDescription AssembleTitle(ImportedBook& book, int format) { return Assembler(book, format).Build(); }

std::string TitleNameFor(const std::string& bookName) {
  return Cut(bookName.empty() ? std::string("Imported book") : bookName, kMaxTitleName);
}

}  // namespace quorvel::importer
