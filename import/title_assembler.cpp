/*
 * Turns the chapters of a book into the streams, captions, links and contents tree of a title.
 * Build first cuts the chapters into parts, and from then on a chapter number means an index into
 * parts_. Captions then settles where each part begins, Places records what links can lead to, and
 * Stream writes each part using both. The contents come last and need only names, captions and
 * places, as the chapters' text is freed along the way.
 */
#include "import/title_assembler.h"

#include <algorithm>
#include <set>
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
  // With a max of 32, a space at index 17 or later ends the text there; an earlier one is ignored
  // and the word is cut, so that at most about half the room is lost.
  if (s.size() <= max) return s;
  std::string out = s.substr(0, max);
  const size_t space = out.rfind(' ');
  if (space != std::string::npos && space > max / 2) out.resize(space);
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

// Line breaks, numbers and pictures add nothing, so a heading made of a picture alone gives an
// empty string and Captions looks further for a name.
std::string PlainText(const ImportedChapter& ch, const ImportedParagraph& p) {
  std::string text;
  for (const ImportedRun* r = ch.begin(p); r != ch.end(p); ++r) {
    if (r->kind == ImportedRun::Kind::kText || r->kind == ImportedRun::Kind::kLink) text += ch.Text(*r);
  }
  return text;
}

// A heading with a link, picture or line break must stay on the page, because a caption is bare
// text and would lose it.
bool OnlyTextAndTargets(const ImportedChapter& ch, const ImportedParagraph& p) {
  return std::all_of(ch.begin(p), ch.end(p), [](const ImportedRun& r) {
    return r.kind == ImportedRun::Kind::kText || r.kind == ImportedRun::Kind::kTarget;
  });
}

// Whether paragraphs [first, end) of a chapter show anything: a rule, or a
// run that is not a target.
bool ShowsSomething(const ImportedChapter& ch, size_t first, size_t end) {
  for (size_t i = first; i < end; ++i) {
    const ImportedParagraph& p = ch.paragraphs[i];
    if (p.rule || std::any_of(ch.begin(p), ch.end(p),
                              [](const ImportedRun& r) { return r.kind != ImportedRun::Kind::kTarget; }))
      return true;
  }
  return false;
}

// A chapter's stream holds at most 32767 phrase codes, one per byte at
// worst: a chapter whose paragraphs come to more than this many bytes (an
// estimate: their text and a few bytes per run) is split between
// paragraphs into parts that follow it, named after it.
constexpr size_t kMaxChapterBytes = 28000;

// Text of 10 bytes and a link of 5 bytes with a 12-byte key come to 4 + (10 + 2) + (5 + 8 + 12) =
// 41.
size_t EstimatedBytes(const ImportedChapter& ch, const ImportedParagraph& p, const KeyTable& keys) {
  size_t n = 4;
  for (const ImportedRun* r = ch.begin(p); r != ch.end(p); ++r) {
    const bool keyed = r->kind == ImportedRun::Kind::kLink || r->kind == ImportedRun::Kind::kTarget;
    n += r->length + (r->kind == ImportedRun::Kind::kText ? 2 : 8 + (keyed ? keys[r->value].size() : 0));
  }
  return n;
}

// A chapter of the title: paragraphs firstParagraph..endParagraph of one
// chapter of the book (all of them, or a part of a long one).
struct Part {
  uint32_t chapter = 0;
  uint32_t firstParagraph = 0;
  // One past the last paragraph. Captions may move firstParagraph forward but leaves this alone.
  uint32_t endParagraph = 0;
  std::string name;
};

// Measures a chapter whole, then cuts it greedily. Paragraphs of 20000, 10000 and 5000 bytes
// exceed 28000 together, so the first stands alone and the other two form a second part named
// "NAME (2)". The parts of a chapter stay next to each other, which Build relies on when it frees
// the chapter.
std::vector<Part> SplitLongChapters(const std::vector<ImportedChapter>& chapters, const KeyTable& keys) {
  std::vector<Part> parts;
  for (uint32_t c = 0; c < chapters.size(); ++c) {
    const ImportedChapter& ch = chapters[c];
    const uint32_t count = static_cast<uint32_t>(ch.paragraphs.size());
    std::vector<size_t> sizes(count);
    size_t bytes = 0;
    for (uint32_t i = 0; i < count; ++i) bytes += sizes[i] = EstimatedBytes(ch, ch.paragraphs[i], keys);
    // Pushed before the size is tested, so a chapter without paragraphs still gets its one part.
    parts.push_back({c, 0, count, ch.name});
    if (bytes <= kMaxChapterBytes) continue;
    const std::string base = ch.name.empty() ? ch.title : ch.name;
    size_t part = 1;
    bytes = 0;
    for (uint32_t i = 0; i < count; ++i) {
      // The test for bytes > 0 keeps a paragraph that is over the limit by itself from leaving an
      // empty part before it; it gets a part of its own and is not divided.
      if (bytes > 0 && bytes + sizes[i] > kMaxChapterBytes) {
        parts.back().endParagraph = i;
        parts.push_back({c, i, count, base.empty() ? std::string() : base + " (" + std::to_string(++part) + ")"});
        bytes = 0;
      }
      bytes += sizes[i];
    }
  }
  return parts;
}

// Where a link lands: an index into parts_, counted from 0, and a target name in that part. An
// empty name means the part as a whole.
struct Place {
  uint16_t chapter = 0;
  std::string target;
};

// Serves a single Build, which moves the title out and empties the book's chapters and pictures.
class Assembler {
 public:
  Assembler(ImportedBook& book, int format) : book_(book), format_(format) {}

  maker::TitleDescription Build() {
    if (book_.chapters.empty()) throw ImportError("the book has no chapters to import");
    parts_ = SplitLongChapters(book_.chapters, book_.keys);
    // Keeps each index, and the number index + 1 written into links, within the uint16_t used for
    // chapters below.
    if (parts_.size() > 0xFFFE) throw ImportError("the book has more chapters than a title holds (65534)");
    title_.format = format_;
    title_.name = TitleNameFor(book_.name);
    title_.titleId = title_.Features().titleId ? book_.titleId : 0;
    Captions();
    Places();
    // Each chapter of the book is freed once its last part's stream is made
    // (names stay for the contents); a stream keeps only the room it needs.
    title_.chapters.reserve(parts_.size());
    for (size_t c = 0; c < parts_.size(); ++c) {
      title_.chapters.push_back(Stream(c));
      title_.chapters.back().shrink_to_fit();
      // A chapter is freed only when the next part belongs to another one: with parts of chapters
      // 0, 0 and 1, chapter 0 goes after the second stream.
      if (c + 1 == parts_.size() || parts_[c + 1].chapter != parts_[c].chapter) {
        ImportedChapter& ch = book_.chapters[parts_[c].chapter];
        // Swapping with an empty temporary gives the memory back; clear() would keep the capacity.
        std::vector<ImportedParagraph>().swap(ch.paragraphs);
        std::vector<ImportedRun>().swap(ch.runs);
        std::string().swap(ch.text);
      }
    }
    Contents();
    // The cover needs both a format with an intro and an image. Missing cover texts fall back to
    // the title's name.
    if (title_.Features().intro && !book_.coverImage.empty()) {
      title_.introImage = book_.coverImage;
      title_.introText = book_.coverText.empty() ? title_.name : book_.coverText;
      title_.coverCaption = Cut(book_.coverCaption.empty() ? title_.name : book_.coverCaption, kMaxCoverCaption);
      book_.counts.cover = true;
    }
    // The whole list moves in its order, so the picture numbers already written into the streams
    // still fit.
    title_.pictures = std::move(book_.pictures);
    return std::move(title_);
  }

 private:
  // A part's first paragraph, when it is a short heading, becomes its
  // caption: the paragraph goes and its targets begin the next one (or an
  // empty paragraph of their own before a rule). A heading with nothing
  // shown after it (a title page) stays on the page too, so that the
  // chapter is not blank.
  void Captions() {
    captions_.resize(parts_.size());
    for (size_t c = 0; c < parts_.size(); ++c) {
      Part& part = parts_[c];
      ImportedChapter& ch = book_.chapters[part.chapter];
      std::string caption;
      if (part.firstParagraph < part.endParagraph) {
        ImportedParagraph& first = ch.paragraphs[part.firstParagraph];
        if (first.heading && OnlyTextAndTargets(ch, first)) {
          const std::string text = PlainText(ch, first);
          if (!text.empty() && text.size() <= kMaxCaption) caption = text;
          // Something shown after the heading also proves that the part has a next paragraph,
          // which the indexing below relies on.
          if (!caption.empty() && ShowsSomething(ch, part.firstParagraph + 1, part.endParagraph)) {
            // The targets to the end of the heading's runs, just before the next paragraph's.
            ImportedRun* const runs = ch.runs.data();
            // Runs "text, target a, text, target b" become "text, text, a, b". If they are runs 0
            // to 3, firstTarget is 2, and moving the next paragraph's firstRun from 4 back to 2
            // hands it both targets. This works because a paragraph's runs are a range in one
            // shared array; the stable order keeps a before b.
            ImportedRun* const targets = std::stable_partition(runs + first.firstRun, runs + first.endRun,
                                                               [](const ImportedRun& r) {
                                                                 return r.kind != ImportedRun::Kind::kTarget;
                                                               });
            const uint32_t firstTarget = static_cast<uint32_t>(targets - runs);
            if (firstTarget == first.endRun) {
              ++part.firstParagraph;
            } else if (ch.paragraphs[part.firstParagraph + 1].rule) {
              ImportedParagraph holder;
              holder.firstRun = firstTarget;
              holder.endRun = first.endRun;
              first = holder;
            } else {
              ch.paragraphs[part.firstParagraph + 1].firstRun = firstTarget;
              ++part.firstParagraph;
            }
          }
        }
      }
      // Reached with a heading when its text is over 32 bytes or it holds more than text and
      // targets. It lends its words to the caption and stays on the page in full.
      if (caption.empty() && part.firstParagraph < part.endParagraph && ch.paragraphs[part.firstParagraph].heading) {
        caption = PlainText(ch, ch.paragraphs[part.firstParagraph]);
      }
      if (caption.empty()) caption = part.name;
      if (caption.empty()) caption = ch.title;
      // Counts parts, not the book's chapters, so the number agrees with the one links use.
      if (caption.empty()) caption = "Chapter " + std::to_string(c + 1);
      captions_[c] = Cut(caption, kMaxCaption);
      // Takes the uncut caption, since the contents allow longer names than 32 bytes and cut to
      // their own limit.
      if (part.name.empty()) part.name = caption;
    }
  }

  // Target names for the keys something leads to, and each document's first chapter.
  void Places() {
    for (size_t c = 0; c < parts_.size(); ++c) {
      const Part& part = parts_[c];
      const ImportedChapter& ch = book_.chapters[part.chapter];
      // emplace leaves an existing entry alone, so a document split into several parts is entered
      // under its first.
      docs_.emplace(ch.doc, static_cast<uint16_t>(c));
      // Names need to differ only within one part, as a link to another part also carries its
      // number.
      std::set<std::string> used;
      for (uint32_t i = part.firstParagraph; i < part.endParagraph; ++i) {
        for (const ImportedRun* r = ch.begin(ch.paragraphs[i]); r != ch.end(ch.paragraphs[i]); ++r) {
          // Targets that nothing leads to are dropped, and when a key occurs again the first place
          // holds.
          if (r->kind != ImportedRun::Kind::kTarget || !book_.keys.Linked(r->value) || places_.count(r->value)) continue;
          const std::string_view key = book_.keys[r->value];
          // "ch1.html#note" gives "note". Without a '#', find returns npos, npos + 1 wraps to 0,
          // and the whole key is taken.
          std::string name(key.substr(key.find('#') + 1));
          bool plain = !name.empty() && name.size() <= maker::kMaxTargetName;
          // Allows visible ASCII only; a space or a byte from 0x7F up makes the name unfit.
          for (char ch8 : name) plain = plain && static_cast<uint8_t>(ch8) >= 0x21 && static_cast<uint8_t>(ch8) < 0x7F;
          // An unfit or taken name becomes "t" and a running number: with two names used it is
          // "t3", or "t3x" if the book itself already used "t3" here.
          if (!plain || used.count(name)) name = "t" + std::to_string(used.size() + 1);
          while (used.count(name)) name += "x";
          used.insert(name);
          places_[r->value] = {static_cast<uint16_t>(c), name};
        }
      }
    }
  }

  // Where a key leads: its target, else the first chapter of its document.
  std::optional<Place> Find(std::string_view key, std::optional<uint32_t> id) const {
    if (id) {
      if (const auto at = places_.find(*id); at != places_.end()) return at->second;
    }
    // Reached when the exact target has no place. "ch2.html#gone" then leads to the first part of
    // ch2.html, and a key without '#' is looked up whole.
    const std::string doc(key.substr(0, key.find('#')));
    if (const auto at = docs_.find(doc); at != docs_.end()) return Place{at->second, ""};
    return std::nullopt;
  }

  // Writes only the codes that change between runs. Styles can be added one by one but are dropped
  // only all together: bold to bold italic writes Italic alone, while bold italic to bold writes
  // Plain and then Bold. Colour is tracked apart from this and is not taken as reset by Plain.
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
    // The value counts as a colour only when hasColour is set, so two uncoloured runs never differ
    // here.
    if (r.hasColour != hasColour_ || (r.hasColour && r.value != colour_)) {
      if (r.hasColour) {
        b.Colour(r.value);
      } else {
        b.DefaultColour();
      }
      hasColour_ = r.hasColour;
      colour_ = r.value;
    }
  }

  void Run(maker::ContentBuilder& b, size_t c, const ImportedChapter& ch, const ImportedRun& r) {
    switch (r.kind) {
      case ImportedRun::Kind::kText:
        if (r.length == 0) break;
        SetStyle(b, r);
        b.Text(ch.Text(r));
        break;
      case ImportedRun::Kind::kLineBreak:
        b.LineBreak();
        break;
      case ImportedRun::Kind::kNumber:
        b.Number();
        break;
      case ImportedRun::Kind::kTarget:
        // Written only in the part that Places recorded for the key, so a repeat of it in another
        // part leaves nothing in that stream.
        if (const auto at = places_.find(r.value); at != places_.end() && at->second.chapter == c) {
          b.Target({at->second.target, "", 0});
        }
        break;
      case ImportedRun::Kind::kPicture:
        b.Anchor(static_cast<uint16_t>(r.value), r.detail);
        break;
      case ImportedRun::Kind::kLink: {
        // A link without text has nothing to show or follow, so it is left out and not counted.
        if (r.length == 0) break;
        const std::string_view key = book_.keys[r.value];
        maker::LinkSpec link;
        link.text = ch.Text(r);
        if (r.Web()) {
          // When the format has no link kinds or the address is too long, the reader still gets
          // the words, and the count tells how often that happened.
          if (!title_.Features().linkKinds || key.size() > maker::kMaxLinkTitle) {
            ++book_.counts.webLinksAsText;
            b.Text(link.text);
            break;
          }
          link.title = key;
          link.kind = maker::kLinkKindWeb;
        } else {
          const std::optional<Place> place = Find(key, r.value);
          if (!place) {
            ++book_.counts.linksUnresolved;
            b.Text(link.text);
            break;
          }
          // Left empty for a link within the same part; otherwise counted from 1, so part index 4
          // is written "5".
          if (place->chapter != c) link.chapter = std::to_string(place->chapter + 1);
          link.target = place->target;
        }
        b.Link(link);
        break;
      }
    }
  }

  // Writes one part from its caption to its last paragraph. Captions and Places must have run,
  // since the first paragraph, caption and targets come from them. Style is closed at the end of
  // each paragraph, while a colour may run on through several and is closed at the end of the
  // stream.
  std::string Stream(size_t c) {
    const Part& part = parts_[c];
    const ImportedChapter& ch = book_.chapters[part.chapter];
    maker::ContentBuilder b(format_);
    b.Caption(captions_[c]);
    bool afterRule = false;
    // These mirror what the builder has been told, so they start afresh with each new builder.
    style_ = 0;
    hasColour_ = false;
    for (uint32_t i = part.firstParagraph; i < part.endParagraph; ++i) {
      const ImportedParagraph& p = ch.paragraphs[i];
      if (p.rule) {
        // A rule directly after another opens no paragraph, and neither does unindented text after
        // a rule.
        if (!afterRule) b.Paragraph();
        b.Rule(p.ruleKind);
        afterRule = true;
        style_ = 0;
        continue;
      }
      // An indent of 60 is held to 50, or kept when the paragraph is hanging, where the bound is
      // 77.
      const int indent = std::min<int>(p.indent, p.hanging ? 77 : 50);
      // IndentStart takes the place of Paragraph and must be matched by the IndentEnd below, so
      // the same indent value decides both.
      if (indent > 0) {
        b.IndentStart(indent, p.hanging);
      } else if (!afterRule) {
        b.Paragraph();
      }
      afterRule = false;
      if (p.align != maker::Alignment::kLeft) b.Align(p.align);
      for (const ImportedRun* r = ch.begin(p); r != ch.end(p); ++r) Run(b, c, ch, *r);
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
        if (const std::optional<Place> place = Find(e.key, book_.keys.Find(e.key)); place && !inTree_.count(place->chapter)) {
          chapter = place->chapter;
          // Claimed before the children are visited, so when a parent and its child lead to the
          // same chapter, the parent gets it.
          inTree_.insert(*chapter);
        }
      }
      // An entry without a name borrows the chapter's caption; one that has no chapter to claim
      // either is called "Section".
      const std::string name =
          Cut(e.name.empty() ? (chapter ? captions_[*chapter] : std::string("Section")) : e.name, MaxContentsName(format_));
      std::vector<maker::ContentsNode> children;
      Entries(e.children, children);
      if (children.empty()) {
        // An entry without children is dropped when its key leads nowhere or its chapter is
        // already listed.
        if (chapter) out.push_back(maker::ContentsNode::Chapter(*chapter, name));
        continue;
      }
      // A section cannot itself lead to a chapter here, so the chapter becomes its first child:
      // "Part I" at chapter 3 with a child at 4 gives a section "Part I" holding "Part I" and then
      // the child.
      if (chapter) children.insert(children.begin(), maker::ContentsNode::Chapter(*chapter, name));
      out.push_back(maker::ContentsNode::Section(name, std::move(children)));
    }
  }

  void Contents() {
    // Built even for numbered formats, because only a tree that was not empty counts as flattened.
    Entries(book_.contents, title_.contents);
    const bool numbered = title_.Features().numberedContents;
    if (numbered || title_.contents.empty()) {
      // Numbered contents number chapters in tree order: every chapter, in order, at the top.
      if (numbered && !title_.contents.empty()) ++book_.counts.contentsFlattened;
      title_.contents.clear();
      // Goes over parts, so the later pieces of a long chapter are listed too, under names such as
      // "NAME (2)".
      for (size_t c = 0; c < parts_.size(); ++c) {
        title_.contents.push_back(
            maker::ContentsNode::Chapter(static_cast<uint16_t>(c), Cut(parts_[c].name, MaxContentsName(format_))));
      }
    }
  }

  ImportedBook& book_;
  int format_;
  maker::TitleDescription title_;
  std::vector<Part> parts_;
  std::vector<std::string> captions_;
  std::unordered_map<uint32_t, Place> places_;  // by key id
  std::unordered_map<std::string, uint16_t> docs_;
  // Part indices the contents tree already holds, shared by all levels of the recursion in
  // Entries.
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
