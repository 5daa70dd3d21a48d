/*
 * Turns a title description into a list of database records and then into the bytes of a file.
 * WriteTitle calls BuildTitleDatabase and passes its result to WritePdb. The builder checks the
 * format and the chapter references of the contents, compresses the chapters, and appends records
 * in the order their numbers depend on. A record's number is its position in the vector, so header
 * fields are taken from the vector's size just before an append, and the header itself is filled
 * in last.
 */
#include "maker/title_writer.h"

#include <algorithm>

#include "maker/contents_encoder.h"
#include "maker/header_record_writer.h"
#include "maker/index_list_writer.h"
#include "maker/maker_error.h"
#include "maker/png_writer.h"
#include "platform/png_signature.h"
#include "titles/favorites_file.h"

namespace quorvel::maker {
namespace {

constexpr size_t kMaxChapters = 32767;  // the chapter count is a signed 16-bit number

// Descends through sections without looking at a section's own chapter value; the other items must
// name an existing chapter. With 3 chapters, item chapter 2 passes and 3 throws.
void CheckChapterIndexes(const std::vector<ContentsNode>& items, size_t chapters) {
  for (const ContentsNode& item : items) {
    if (item.kind == ContentsNode::Kind::kSection) {
      CheckChapterIndexes(item.children, chapters);
    } else if (item.chapter >= chapters) {
      throw MakerError("contents item \"" + item.name + "\" leads to chapter " + std::to_string(item.chapter) +
                       ", but the title has " + std::to_string(chapters) + " chapters");
    }
  }
}

// Takes the bytes by value so that callers can move large buffers in; the record's other fields
// keep their defaults.
PdbRecord Record(Bytes data) {
  PdbRecord r;
  r.data = std::move(data);
  return r;
}

void CheckListChapters(const IndexListDescription& list, size_t chapters) {
  for (const IndexEntryDescription& e : list.entries) {
    if (e.chapter >= chapters) {
      throw MakerError("index entry \"" + e.name + "\" leads to chapter " + std::to_string(e.chapter) +
                       ", but the title has " + std::to_string(chapters) + " chapters");
    }
  }
}

// Compares each list with those before it, so a duplicate is reported at its second appearance.
// The comparison is by exact bytes: "Index" and "index" count as different names here.
void CheckFormat4Lists(const std::vector<IndexListDescription>& lists) {
  for (size_t i = 0; i < lists.size(); ++i) {
    if (lists[i].name == kFavoritesListNameBytes) {
      throw MakerError("a title's own list cannot be called \"" + lists[i].name + "\" (the favourites file's list is)");
    }
    for (size_t j = 0; j < i; ++j) {
      if (lists[j].name == lists[i].name) throw MakerError("the title has two lists called \"" + lists[i].name + "\"");
    }
  }
}

// The intro text record: lines end with a space and a line feed, which the
// title cover shows as line breaks.
Bytes IntroTextRecord(const std::string& text) {
  Bytes out;
  for (char c : text) {
    const auto b = static_cast<uint8_t>(c);
    if (c == '\n') {
      // Only the space is added here; the line feed itself follows through the common push below,
      // so "a\nb" becomes a, space, line feed, b.
      out.push_back(' ');
    } else if (b < 0x20) {
      // The test uses the unsigned value, so bytes from 0x80 up pass. A carriage return is
      // refused, which means text with CR LF line ends throws.
      throw MakerError("the intro text holds a control byte (only line feeds separate its lines)");
    }
    out.push_back(b);
  }
  return out;
}

// Records that follow the chapters and the header fields that point at
// them: formats 2 and 3 their index; format 4 the list directory with its
// lists, then the intro image and the intro text, in this order, so that
// the first of them still ends the chapters for the reader's count.
void AppendTrailingRecords(const TitleDescription& title, std::vector<PdbRecord>& records, HeaderFields& header) {
  const bool intro = !title.introText.empty() || !title.introImage.empty();
  const TitleFeatures features = title.Features();
  if (!features.indexLists && !title.lists.empty()) throw MakerError("index lists need format 2, 3 or 4");
  if (!features.intro && intro) throw MakerError("intro text and image need format 4");
  for (const IndexListDescription& list : title.lists) CheckListChapters(list, title.chapters.size());
  // Favourites get their chapter check here but add no record to the title.
  for (const FavoriteEntry& f : title.favorites) {
    if (f.chapter >= title.chapters.size()) {
      throw MakerError("the favourite \"" + f.name + "\" leads to chapter " + std::to_string(f.chapter) +
                       ", but the title has " + std::to_string(title.chapters.size()) + " chapters");
    }
  }

  if (features.singleIndex) {
    if (title.lists.size() > 1) {
      throw MakerError("formats 2 and 3 hold one index list, not " + std::to_string(title.lists.size()));
    }
    if (title.lists.empty()) return;
    // The size before the append is the number that the list's first record will get. Returning
    // above without a list leaves the field at its default.
    header.listRecord = static_cast<uint16_t>(records.size());
    for (Bytes& r : WriteIndexListRecords(title.lists[0])) records.push_back(Record(std::move(r)));
    return;
  }
  if (!features.listDirectory) return;

  if (!title.lists.empty()) {
    CheckFormat4Lists(title.lists);
    const size_t directory = records.size();
    // Holds the directory's place, because its entries name record numbers that are known only
    // once the lists are appended. With the directory at 20 and a first list of three records at
    // 21 to 23, the second list starts at 24. The slot is reached by index later, since appending
    // may move the vector's elements.
    records.emplace_back();
    std::vector<ListDirectoryEntry> entries;
    for (const IndexListDescription& list : title.lists) {
      if (records.size() > 0xFFFF) throw MakerError("the title needs more than 65535 records");
      entries.push_back({list.name, static_cast<uint16_t>(records.size())});
      for (Bytes& r : WriteIndexListRecords(list)) records.push_back(Record(std::move(r)));
    }
    records[directory].data = WriteListDirectory(entries);
    header.listRecord = static_cast<uint16_t>(directory);
  }
  // Gives the number of the record about to be appended, so it has to be called before the push.
  // It refuses 0xFFFF, making 65534 the highest number it returns.
  const auto next = [&]() -> uint16_t {
    if (records.size() >= 0xFFFF) throw MakerError("the title needs more than 65535 records");
    return static_cast<uint16_t>(records.size());
  };
  if (!title.introImage.empty()) {
    if (!platform::IsPngStream(title.introImage)) {
      throw MakerError("the intro image is not a PNG picture");
    }
    header.introImageRecord = next();
    records.push_back(Record(title.introImage));
  }
  if (!title.introText.empty()) {
    header.introTextRecord = next();
    records.push_back(Record(IntroTextRecord(title.introText)));
  }
}

}  // namespace

namespace {

// True when the content parser meets an end code in stream.
bool Ends(std::string_view stream) {
  // Set while the next byte is a parameter, which is then skipped whatever its value. In 0E 03 the
  // 03 does not end the stream; in 0E 0E 03 the second 0E is the parameter and the 03 does end it.
  bool literal = false;
  for (char ch : stream) {
    const auto c = static_cast<uint8_t>(ch);
    if (literal) {
      literal = false;
    } else if (c == 0x0E || c == 0x1F) {
      literal = true;
    } else if (c == kEndCode) {
      return true;
    }
  }
  return false;
}

}  // namespace

// An end code in the middle is enough: 03 41 comes back unchanged. An empty stream becomes the
// single byte 03.
std::string WithEndCode(std::string stream) {
  if (!Ends(stream)) stream.push_back(static_cast<char>(kEndCode));
  return stream;
}

// The optional outputs are filled along the way, before the trailing records are checked, so they
// may already be set when this throws.
PdbDatabase BuildTitleDatabase(const TitleDescription& title, const CompressorOptions& options,
                               CompressionStats* stats, uint16_t* firstChapterRecord) {
  HeaderFields header;
  header.format = title.format;
  HeaderRecordBytes(title.format);  // checks the format
  if (title.chapters.size() > kMaxChapters) {
    throw MakerError("a title holds at most 32767 chapters, not " + std::to_string(title.chapters.size()));
  }
  CheckChapterIndexes(title.contents, title.chapters.size());
  const std::vector<FlatEntry> entries = FlattenContents(title.contents, title.format);

  // A stream that ends already is compressed where it is; only the others
  // are copied, to get their end code.
  std::vector<std::string> copies;
  // The views in streams point into these strings. Growing the vector would move the strings and
  // leave earlier views dangling, so room is reserved for the largest case, one copy per chapter.
  copies.reserve(title.chapters.size());
  std::vector<std::string_view> streams;
  streams.reserve(title.chapters.size());
  for (const std::string& s : title.chapters) {
    if (Ends(s)) {
      streams.push_back(s);
    } else {
      copies.push_back(WithEndCode(s));
      streams.push_back(copies.back());
    }
  }
  CompressedText text = CompressChapters(streams, options);
  // Frees the copies once compression is done. Views into them are invalid from here on, so
  // streams must not be read again.
  copies = {};
  if (stats) *stats = text.stats;

  PdbDatabase db;
  db.name = title.name;
  db.records.emplace_back();  // the header record, written last
  const TitleFeatures features = title.Features();
  // Without contents records, the contents are record 1, the dictionary 2 and the tree 3.
  // Otherwise the dictionary is 1, the tree 2, and the contents entries start at 3.
  if (!features.contentsRecords) {
    db.records.push_back(Record(features.numberedContents ? WriteFormat0Contents(entries) : WriteFormat1Contents(entries)));
    db.records.push_back(Record(std::move(text.dictionary)));
    db.records.push_back(Record(std::move(text.tree)));
  } else {
    header.flags = title.flags;
    header.titleId = title.titleId;
    // A caption given for a format without an intro is dropped silently, whereas intro text or an
    // intro image makes AppendTrailingRecords throw.
    header.coverCaption = features.intro ? title.coverCaption : std::string();
    SplitContents contents = WriteSplitContents(entries);
    // A count too large for 16 bits does not reach the header: those same records also push the
    // total past the limit checked below, which throws first.
    header.contentsEntryRecords = static_cast<uint16_t>(contents.entryRecords.size());
    header.contentsNameRecords = static_cast<uint16_t>(contents.nameRecords.size());
    db.records.push_back(Record(std::move(text.dictionary)));
    db.records.push_back(Record(std::move(text.tree)));
    for (Bytes& r : contents.entryRecords) db.records.push_back(Record(std::move(r)));
    for (Bytes& r : contents.nameRecords) db.records.push_back(Record(std::move(r)));
    // With two entry records and one name record, those take 3 to 5, this one is 6 and the first
    // chapter is 7.
    db.records.push_back(Record(Bytes(2, 0)));  // the spare record at 3 + A + B
  }
  const size_t first = db.records.size();
  if (first + text.chapters.size() > 0xFFFF) throw MakerError("the title needs more than 65535 records");
  if (firstChapterRecord) *firstChapterRecord = static_cast<uint16_t>(first);
  for (Bytes& chapter : text.chapters) db.records.push_back(Record(std::move(chapter)));
  // Has to follow the chapters, because it numbers its records from the current size and fills
  // header fields that WriteHeaderRecord then reads.
  AppendTrailingRecords(title, db.records, header);
  db.records[0].data = WriteHeaderRecord(header);
  return db;
}

WrittenTitle WriteTitle(const TitleDescription& title, const CompressorOptions& options) {
  WrittenTitle out;
  const PdbDatabase db = BuildTitleDatabase(title, options, &out.stats, &out.firstChapterRecord);
  out.file = WritePdb(db);
  return out;
}

}  // namespace quorvel::maker
