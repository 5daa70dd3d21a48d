#include "export/book_reader.h"

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <set>

#include "export/chapter_blocks.h"
#include "export/export_error.h"
#include "export/read_ahead_file.h"
#include "export/target_names.h"
#include "platform/path_message.h"
#include "platform/code_page.h"
#include "platform/companion_files.h"
#include "platform/png_signature.h"
#include "titles/annotation_source.h"
#include "titles/chapter_content.h"
#include "titles/pdb_container.h"
#include "titles/title.h"
#include "titles/title_error.h"
#include "titles/title_intro.h"
#include "titles/title_lookup.h"

namespace quorvel::exporter {
namespace {

// Host paths use '/', device paths (and the memory file system) '\\'.
char SeparatorOf(const std::string& path) { return path.find('\\') != std::string::npos ? '\\' : '/'; }

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind(SeparatorOf(path));
  if (slash == std::string::npos) return ".";
  return path.substr(0, slash);
}

bool EndsWith(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// A decoded chapter's links and targets, as the title has them.
struct PendingChapter {
  std::vector<CLinkRec> links;
  std::vector<CTargetRec> targets;
};

// An index list the Index navigator offers: its name in the title and its
// entry count.
struct PendingList {
  std::u16string name;
  int64_t count = 0;
};

// A title being read: the open title, its chapters' target names (and,
// read whole, their raw links until every title is read), what the Book
// says of each chapter without its content, and its lists.
struct PendingTitle {
  std::unique_ptr<CTitle> title;
  std::string id;                            // BookTitle::id
  TargetNames targets;                       // by position in BookTitle::chapters
  std::vector<std::vector<CLinkRec>> links;  // the same; read whole only
  std::vector<BookChapter> shells;           // the same, without blocks, links and notes
  std::vector<PendingList> lists;            // parallel to BookTitle::lists
  std::vector<PlacedBookmark> bookmarks;     // the device's, of this title
  std::map<uint16_t, size_t> chapterByIndex;  // chapter index k -> position
  std::u16string name;
  uint32_t titleId = 0;
};

// Names and IDs of the titles installed beside the exported ones.
struct LibraryTitle {
  std::u16string name;
  uint32_t titleId = 0;
};

std::vector<LibraryTitle> ReadLibrary(platform::IFileSystem& fs, const std::string& folder) {
  std::vector<LibraryTitle> titles;
  try {
    const std::string prefix = folder + SeparatorOf(folder);
    for (const platform::FindData& f : fs.FindFiles(prefix + "*.pdb")) {
      const std::string path = prefix + f.name;
      if (f.isDirectory || EndsWith(path, "I.pdb") || EndsWith(path, "_fav.pdb")) continue;
      CTitle title(fs, path);
      if (!title.GetName().empty()) titles.push_back({title.GetName(), title.GetTitleId()});
    }
  } catch (const platform::FileError&) {
    // Without the library the links to other titles show their target text.
  }
  return titles;
}

bool Answers(std::string_view target, const std::u16string& name, uint32_t titleId) {
  return IsTitleIdTarget(target) ? TargetMatchesTitleId(target, titleId) : TargetMatchesTitleName(target, name);
}

// Reads the titles into a Book. Whole (ReadBook), every chapter's content
// and every list's entries stay in the Book; else (OpenBook) each chapter
// is decoded once to learn its targets and pictures and again when a
// writer loads it, and a list's entries are read when a writer walks them.
class BookBuilder : public ChapterSource {
 public:
  BookBuilder(platform::IFileSystem& fs, BookSources sources, bool whole)
      : fs_(fs), sources_(std::move(sources)), whole_(whole) {}

  Book Build(const std::vector<std::string>& paths) {
    for (const std::string& path : paths) ReadTitle(path);
    library_ = ReadLibrary(fs_, sources_.libraryFolder.empty() && !paths.empty() ? FolderOf(paths.front())
                                                                                  : sources_.libraryFolder);
    for (size_t t = 0; t < book_.titles.size(); ++t) {
      if (whole_) ResolveLinks(t);
      ReadLists(t);
    }
    return std::move(book_);
  }

  BookChapter Load(size_t t, size_t c) override {
    PendingTitle& pending = pending_.at(t);
    BookChapter chapter = pending.shells.at(c);
    const PendingChapter raw = Decode(pending, chapter);
    for (const CLinkRec& link : raw.links) chapter.links.push_back(Resolve(t, c, link));
    return chapter;
  }

  size_t ListSize(size_t t, size_t l) const override {
    return static_cast<size_t>(std::max<int64_t>(pending_.at(t).lists.at(l).count, 0));
  }

  // Reads the entries from the list's file in one walk from the first
  // position asked to the last.
  void ReadListEntries(size_t t, size_t l, const std::vector<size_t>* positions,
                       const IndexEntryVisitor& visit) override {
    PendingTitle& pending = pending_.at(t);
    CTitle& title = *pending.title;
    const PendingList& list = pending.lists.at(l);
    const size_t count = ListSize(t, l);
    const size_t n = positions ? positions->size() : count;
    if (n == 0) return;
    try {
      std::unique_ptr<platform::IFile> file = fs_.OpenRead(title.GetListFilePath(list.name));
      ReadAheadFile walk(*file);  // reads each record about once
      for (size_t k = 0; k < n; ++k) {
        const size_t i = positions ? (*positions)[k] : k;
        IndexEntry e;
        if (i >= count || !title.GetIndexLists().ReadIndexEntry(fs_, list.name, static_cast<int64_t>(i), &walk, true, e)) {
          throw ExportError(title.GetPath() + ": entry " + std::to_string(i) + " of the list " +
                            CleanText(list.name) + " cannot be read");
        }
        visit(i, {CleanText(e.name), Place(t, e.chapter, platform::WideToAnsi(e.targetName))});
      }
    } catch (const platform::FileError& e) {
      throw ExportError(title.GetPath() + ": the list " + CleanText(list.name) + " cannot be read: " + e.what());
    } catch (const TitleFormatError& e) {
      throw ExportError(title.GetPath() + ": the list " + CleanText(list.name) + " cannot be read: " + e.what());
    }
  }

 private:
  void ReadTitle(const std::string& path) {
    PendingTitle pending;
    pending.title = std::make_unique<CTitle>(fs_, path);
    CTitle& title = *pending.title;
    if (!title.Open()) {
      throw ExportError(platform::NamedOnce(path, title.LastError()));
    }
    pending.name = title.GetName();
    pending.titleId = title.GetTitleId();
    names_.clear();

    BookTitle& out = book_.titles.emplace_back();
    out.name = CleanText(title.GetName());
    out.titleId = title.GetTitleId();
    out.id = "t" + std::to_string(book_.titles.size());
    pending.id = out.id;
    out.coverCaption = CleanText(title.GetCoverCaption());
    try {
      TitleIntro intro = ReadTitleIntro(title);
      for (const std::u16string& line : intro.lines) out.introLines.push_back(CleanText(line));
      if (platform::IsPngStream(intro.picture)) out.coverPng = std::move(intro.picture);
    } catch (const platform::FileError& e) {
      throw ExportError(path + ": the cover cannot be read: " + e.what());
    }

    // Contents order first, then the chapters the contents leave out.
    std::vector<uint16_t> order;
    for (const auto& item : title.GetContents()) {
      if (std::optional<ContentsNode> node = Node(*item, title, pending, order)) out.contents.push_back(*node);
    }
    const size_t named = order.size();
    for (int k = 0; k < title.GetChapterCount(); ++k) {
      if (!pending.chapterByIndex.count(static_cast<uint16_t>(k))) {
        pending.chapterByIndex[static_cast<uint16_t>(k)] = order.size();
        order.push_back(static_cast<uint16_t>(k));
      }
    }
    if (sources_.notes) pending.bookmarks = sources_.notes->Bookmarks(title.GetName());
    out.chapters.reserve(order.size());
    pending.shells.reserve(order.size());
    if (whole_) pending.links.reserve(order.size());
    std::set<uint32_t> pictures;
    for (size_t i = 0; i < order.size(); ++i) {
      BookChapter& chapter = DecodeInto(out, pending, order[i], i >= named);
      for (const Block& b : chapter.blocks) {
        for (const Inline& item : b.items) {
          if (item.kind == Inline::Kind::kPicture) pictures.insert(item.number);
        }
      }
      if (!whole_) {  // freed, not only emptied ("= {}" keeps the room)
        std::vector<Block>().swap(chapter.blocks);
        std::vector<Note>().swap(chapter.notes);
      }
    }
    pending.targets.Trim();
    ReadPictures(path, out, pictures);
    pending_.push_back(std::move(pending));
  }

  // The PNG streams of the picture file's records that the chapters'
  // anchors name, as stored. No picture file: none (the anchors show as
  // placeholders), as for a record that does not exist or is no PNG.
  void ReadPictures(const std::string& path, BookTitle& out, const std::set<uint32_t>& records) {
    const char separator = SeparatorOf(path);
    const size_t slash = path.rfind(separator);
    const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    const std::string picturePath = folder + platform::PictureFilePath(path.substr(folder.size()));
    if (records.empty() || !fs_.Exists(picturePath)) return;
    try {
      std::unique_ptr<platform::IFile> file = fs_.OpenRead(picturePath);
      PdbContainer container;
      container.Read(*file, picturePath, 0);
      for (uint32_t r : records) {
        if (r >= container.RecordCount()) continue;
        std::vector<uint8_t> png = container.ReadRecord(*file, static_cast<uint16_t>(r));
        if (platform::IsPngStream(png)) out.pictures[r] = std::move(png);
      }
    } catch (const platform::FileError& e) {
      throw ExportError(picturePath + ": the pictures cannot be read: " + e.what());
    } catch (const TitleFormatError& e) {
      throw ExportError(picturePath + ": the pictures cannot be read: " + e.what());
    }
  }

  // The contents node for item; chapters get their place in `order` when
  // first named. Sections without any chapter are left out.
  std::optional<ContentsNode> Node(const CContentsItem& item, const CTitle& title, PendingTitle& pending,
                                   std::vector<uint16_t>& order) {
    ContentsNode node;
    node.name = CleanText(item.GetName());
    if (const CSectionInfo* section = item.AsSection()) {
      node.isSection = true;
      for (const auto& child : section->GetChildren()) {
        if (std::optional<ContentsNode> c = Node(*child, title, pending, order)) node.children.push_back(*c);
      }
      if (node.children.empty()) return std::nullopt;
      return node;
    }
    const uint16_t k = item.AsChapter()->GetChapterIndex();
    if (k >= title.GetChapterCount()) return std::nullopt;
    auto [at, added] = pending.chapterByIndex.emplace(k, order.size());
    if (added) order.push_back(k);
    node.chapter = at->second;
    if (added) names_[k] = node.name;
    return node;
  }

  // Decodes chapter k (the next in reading order) into out and pending.
  BookChapter& DecodeInto(BookTitle& out, PendingTitle& pending, uint16_t k, bool hidden) {
    BookChapter& chapter = out.chapters.emplace_back();
    chapter.index = k;
    chapter.hidden = hidden;
    chapter.id = out.id + "c" + std::to_string(k);
    PendingChapter raw = Decode(pending, chapter);
    const std::string caption = CleanText(pending.title->GetChapterCaption());
    auto named = names_.find(k);
    chapter.name = !hidden && named != names_.end() ? named->second : caption;
    if (chapter.name.empty()) chapter.name = "Chapter " + std::to_string(k + 1);
    chapter.heading = caption.empty() ? chapter.name : caption;
    pending.targets.AddChapter(raw.targets);
    if (whole_) pending.links.push_back(std::move(raw.links));
    BookChapter& shell = pending.shells.emplace_back();
    shell.index = chapter.index;
    shell.id = chapter.id;
    shell.name = chapter.name;
    shell.heading = chapter.heading;
    shell.hidden = chapter.hidden;
    return chapter;
  }

  // Decodes chapter.index of the title into chapter's blocks and notes
  // (chapter.id named); returns its links and targets as the title has them.
  PendingChapter Decode(PendingTitle& pending, BookChapter& chapter) {
    CTitle& title = *pending.title;
    const uint16_t k = chapter.index;
    AnyTitleInstalled everyTitle;  // links to other titles are resolved here, not dropped
    NoAnnotations none;
    IAnnotationSource& annotations = sources_.notes ? sources_.notes->Annotations() : none;
    std::unique_ptr<CChapterContent> content = title.DecodeChapter(k, everyTitle, annotations);
    if (!content) {
      throw ExportError(title.GetPath() + ": chapter " + std::to_string(k) + " cannot be decoded" +
                        (title.LastError().empty() ? "" : ": " + title.LastError()));
    }
    std::vector<PlacedItem> places;
    for (size_t i = 0; i < content->targets.size(); ++i) {
      PlacedItem place;
      place.position = content->targets[i].textOffset;
      place.item.kind = Inline::Kind::kTarget;
      place.item.text = chapter.id + "-" + std::to_string(i);
      places.push_back(std::move(place));
    }
    auto addNote = [&](size_t position, Note note) {
      PlacedItem place;
      place.position = position;
      place.item.kind = Inline::Kind::kNote;
      place.item.number = static_cast<uint32_t>(chapter.notes.size());
      chapter.notes.push_back(std::move(note));
      places.push_back(std::move(place));
    };
    for (size_t i = 0; i < content->annotationIds.size() && sources_.notes; ++i) {
      Note note;
      if (sources_.notes->AnnotationNote(content->annotationIds[i], note)) addNote(content->markerOffsets[i], note);
    }
    for (const PlacedBookmark& b : pending.bookmarks) {
      if (b.chapter == k) addNote(static_cast<size_t>(std::max(b.position, 0)), b.note);
    }
    chapter.blocks = ChapterBlocks(*content, places);
    return {std::move(content->links), std::move(content->targets)};
  }

  // Where a link of chapter c of title t leads.
  LinkDestination Resolve(size_t t, size_t c, const CLinkRec& link) const {
    LinkDestination d;
    if (link.kind == 3) {
      d.href = WebHref(link.targetTitle);
      d.kind = d.href.empty() ? LinkDestination::Kind::kNowhere : LinkDestination::Kind::kWeb;
      return d;
    }
    size_t title = t;
    int chapterIndex = pending_[t].shells[c].index;
    if (link.targetChapter != 0) {
      if (!link.targetTitle.empty()) {
        std::optional<size_t> found;
        for (size_t i = 0; i < pending_.size() && !found; ++i) {
          if (Answers(link.targetTitle, pending_[i].name, pending_[i].titleId)) found = i;
        }
        if (!found) {
          d.kind = LinkDestination::Kind::kOtherTitle;
          d.titleName = LibraryName(link.targetTitle);
          return d;
        }
        title = *found;
      }
      chapterIndex = link.targetChapter - 1;
    }
    return Place(title, chapterIndex, link.targetName);
  }

  LinkDestination Place(size_t t, int chapterIndex, const std::string& targetName) const {
    LinkDestination d;
    const PendingTitle& pending = pending_[t];
    if (chapterIndex < 0 || chapterIndex > 0xFFFF) return d;  // kNowhere
    auto at = pending.chapterByIndex.find(static_cast<uint16_t>(chapterIndex));
    if (at == pending.chapterByIndex.end()) return d;
    d.kind = LinkDestination::Kind::kPlace;
    d.title = t;
    d.chapter = at->second;
    if (const std::optional<size_t> i = pending.targets.Find(at->second, targetName)) {
      d.targetId = pending.shells[at->second].id + "-" + std::to_string(*i);
    }
    return d;
  }

  std::string LibraryName(const std::string& target) const {
    for (const LibraryTitle& l : library_) {
      if (Answers(target, l.name, l.titleId)) return CleanText(l.name);
    }
    return DeviceText(target);
  }

  void ResolveLinks(size_t t) {
    BookTitle& title = book_.titles[t];
    for (size_t c = 0; c < title.chapters.size(); ++c) {
      for (const CLinkRec& link : pending_[t].links[c]) title.chapters[c].links.push_back(Resolve(t, c, link));
    }
  }

  // The lists the Index navigator offers, each as a page of entries (read
  // whole) or of its name only.
  void ReadLists(size_t t) {
    CTitle& title = *pending_[t].title;
    std::vector<std::u16string> names;
    if (!title.Features().listDirectory) {
      if (title.IsFavoritesList(0)) names.push_back(kFavoritesListName);
      if (title.HasListRecord()) names.push_back(u"Index");
    } else {
      for (int i = 0; i < title.GetListCount(); ++i) names.push_back(title.GetListName(i));
    }
    BookTitle& out = book_.titles[t];
    for (const std::u16string& name : names) {
      IndexListPage& page = out.lists.emplace_back();
      page.name = CleanText(name);
      page.id = out.id + "l" + std::to_string(out.lists.size());
      pending_[t].lists.push_back({name, title.GetListEntryCount(name)});
      if (!whole_) continue;
      page.entries.reserve(ListSize(t, out.lists.size() - 1));
      ReadListEntries(t, out.lists.size() - 1, nullptr,
                      [&](size_t, const IndexListEntry& e) { page.entries.push_back(e); });
    }
  }

  platform::IFileSystem& fs_;
  const BookSources sources_;
  const bool whole_;
  Book book_;
  std::vector<PendingTitle> pending_;
  std::vector<LibraryTitle> library_;
  std::map<uint16_t, std::string> names_;  // contents names of the title being read
};

bool IsUrlByte(uint8_t b) {
  if (b <= 0x20 || b >= 0x7F) return false;
  switch (b) {
    case '"': case '<': case '>': case '\\': case '^': case '`': case '{': case '|': case '}':
      return false;
    default:
      return true;
  }
}

bool IsHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

}  // namespace

Book ReadBook(platform::IFileSystem& fs, const std::vector<std::string>& paths, const BookSources& sources) {
  return BookBuilder(fs, sources, true).Build(paths);
}

Book OpenBook(platform::IFileSystem& fs, const std::vector<std::string>& paths, const BookSources& sources) {
  auto builder = std::make_shared<BookBuilder>(fs, sources, false);
  Book book = builder->Build(paths);
  book.source = std::move(builder);
  return book;
}

std::string WebHref(std::string_view address) {
  std::string lower;
  for (char c : address) lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  std::string prefix;
  if (lower.rfind("www.", 0) == 0) {
    prefix = "http://";
  } else if (lower.rfind("http://", 0) != 0 && lower.rfind("https://", 0) != 0 && lower.rfind("ftp://", 0) != 0 &&
             lower.rfind("mailto:", 0) != 0) {
    return "";
  }
  const std::string utf8 = platform::Utf16ToUtf8(platform::AnsiToWide(address));
  std::string href = prefix;
  static const char kHex[] = "0123456789ABCDEF";
  for (size_t i = 0; i < utf8.size(); ++i) {
    const uint8_t b = static_cast<uint8_t>(utf8[i]);
    const bool escapeOk = b == '%' && i + 2 < utf8.size() && IsHex(utf8[i + 1]) && IsHex(utf8[i + 2]);
    if (IsUrlByte(b) && (b != '%' || escapeOk)) {
      href += static_cast<char>(b);
    } else {
      href += '%';
      href += kHex[b >> 4];
      href += kHex[b & 15];
    }
  }
  return href;
}

}  // namespace quorvel::exporter
