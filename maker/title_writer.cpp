#include "maker/title_writer.h"

#include "maker/contents_encoder.h"
#include "maker/header_record_writer.h"
#include "maker/maker_error.h"

namespace quorvel::maker {
namespace {

constexpr size_t kMaxChapters = 32767;  // the chapter count is a signed 16-bit number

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

// Records that follow the chapters (index lists, intro image and text) and
// the header fields that point at them. None are written yet: the chapters
// end the file and the header says so.
void AppendTrailingRecords(const TitleDescription&, std::vector<PdbRecord>&, HeaderFields&) {}

PdbRecord Record(Bytes data) {
  PdbRecord r;
  r.data = std::move(data);
  return r;
}

}  // namespace

std::string WithEndCode(std::string stream) {
  bool literal = false;
  for (char ch : stream) {
    const auto c = static_cast<uint8_t>(ch);
    if (literal) {
      literal = false;
    } else if (c == 0x0E || c == 0x1F) {
      literal = true;
    } else if (c == kEndCode) {
      return stream;
    }
  }
  stream.push_back(static_cast<char>(kEndCode));
  return stream;
}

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

  std::vector<std::string> streams;
  streams.reserve(title.chapters.size());
  for (const std::string& s : title.chapters) streams.push_back(WithEndCode(s));
  CompressedText text = CompressChapters(streams, options);
  if (stats) *stats = text.stats;

  PdbDatabase db;
  db.name = title.name;
  db.records.emplace_back();  // the header record, written last
  if (title.format <= 1) {
    db.records.push_back(Record(title.format == 0 ? WriteFormat0Contents(entries) : WriteFormat1Contents(entries)));
    db.records.push_back(Record(std::move(text.dictionary)));
    db.records.push_back(Record(std::move(text.tree)));
  } else {
    header.flags = title.flags;
    header.titleId = title.titleId;
    header.coverCaption = title.format == 4 ? title.coverCaption : std::string();
    SplitContents contents = WriteSplitContents(entries);
    header.contentsEntryRecords = static_cast<uint16_t>(contents.entryRecords.size());
    header.contentsNameRecords = static_cast<uint16_t>(contents.nameRecords.size());
    db.records.push_back(Record(std::move(text.dictionary)));
    db.records.push_back(Record(std::move(text.tree)));
    for (Bytes& r : contents.entryRecords) db.records.push_back(Record(std::move(r)));
    for (Bytes& r : contents.nameRecords) db.records.push_back(Record(std::move(r)));
    db.records.push_back(Record(Bytes(2, 0)));  // the spare record at 3 + A + B
  }
  const size_t first = db.records.size();
  if (first + text.chapters.size() > 0xFFFF) throw MakerError("the title needs more than 65535 records");
  if (firstChapterRecord) *firstChapterRecord = static_cast<uint16_t>(first);
  for (Bytes& chapter : text.chapters) db.records.push_back(Record(std::move(chapter)));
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
