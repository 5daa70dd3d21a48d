#include "titles/title.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <span>

#include "platform/code_page.h"
#include "titles/byte_order.h"
#include "titles/chapter_count.h"
#include "titles/contents_reader.h"
#include "titles/title_error.h"

namespace quorvel {
namespace {

std::string Hex16(uint16_t v) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string s = "0x";
  for (int shift = 12; shift >= 0; shift -= 4) s += kDigits[(v >> shift) & 0xF];
  return s;
}

void ReplaceAll(std::string& s, const std::string& from, const std::string& to) {
  for (size_t pos = s.find(from); pos != std::string::npos; pos = s.find(from, pos + to.size())) {
    s.replace(pos, from.size(), to);
  }
}

// Where the phrase dictionary and tree lie: first after the header record
// when the contents have records of their own, else after the contents
// record.
constexpr uint16_t kDictionaryRecordFirst = 1;
constexpr uint16_t kTreeRecordFirst = 2;
constexpr uint16_t kDictionaryRecordAfterContents = 2;
constexpr uint16_t kTreeRecordAfterContents = 3;

// How much of a file AttachPath reads at once: the database header, the
// record list of a title of a few hundred records and its header record.
constexpr size_t kHeadSize = 4096;

// A read-only view of an open file whose first bytes (up to kHeadSize)
// were read already: reads within them are served from memory, others go
// to the file.
class HeadFile : public platform::IFile {
 public:
  // Reads the first kHeadSize bytes of file (fewer when it is shorter):
  // one read, as IFile::Read returns fewer bytes only at the end of the
  // file. The buffer is not cleared first: only the bytes read are served.
  explicit HeadFile(platform::IFile& file) : file_(file) {
    size_ = file.Read(head_, kHeadSize);
    whole_ = size_ < kHeadSize;
  }

  void Seek(uint64_t pos) override { pos_ = pos; }
  size_t Read(void* buf, size_t n) override {
    auto* out = static_cast<uint8_t*>(buf);
    size_t got = 0;
    if (pos_ < size_) {
      got = std::min(n, static_cast<size_t>(size_ - pos_));
      std::memcpy(out, head_ + pos_, got);
    }
    if (got < n && !whole_) {
      file_.Seek(pos_ + got);
      got += file_.Read(out + got, n - got);
    }
    pos_ += got;
    return got;
  }
  void Write(const void*, size_t) override { throw platform::FileError(platform::FileErrorCause::kAccessDenied, ""); }
  uint64_t GetLength() override { return whole_ ? size_ : file_.GetLength(); }
  void Close() override {}

 private:
  platform::IFile& file_;
  uint8_t head_[kHeadSize];  // on the stack: a view lives for one header read
  size_t size_ = 0;          // how many bytes of head_ the file gave
  bool whole_ = false;       // the head is the whole file
  uint64_t pos_ = 0;
};

const PhraseDecoder& EmptyDecoder() {
  static const PhraseDecoder empty;
  return empty;
}

}  // namespace

CTitle::CTitle(platform::IFileSystem& fs, std::string path) : fs_(fs) {
  AttachPath(std::move(path));
}

CTitle::~CTitle() { Clear(); }

bool CTitle::Fail(const std::string& text) {
  lastError_ = text;
  return false;
}

bool CTitle::AttachPath(std::string path) {
  Clear();
  path_ = std::move(path);
  name_.clear();
  databaseHeader_ = {};
  headerRecord_.reset();
  header_ = {};
  coverCaption_.clear();
  firstChapterRecord_ = 0;
  chapterCount_ = 0;
  indexListHeader_ = {};
  fileLength_ = 0;
  hasDatabaseHeader_ = false;
  try {
    auto file = fs_.OpenRead(path_);
    HeadFile head(*file);
    databaseHeader_ = ReadDatabaseHeader(head, path_);
    name_ = DatabaseName(databaseHeader_);
    hasDatabaseHeader_ = true;
    // A damaged header record leaves the format and ID at 0: the title is
    // listed all the same, and the full open reports what is wrong.
    try {
      header_ = ReadHeaderPart(head).header;
    } catch (const TitleFormatError&) {
    } catch (const platform::FileError&) {
    } catch (const std::bad_alloc&) {
    }
  } catch (const platform::FileError& e) {
    return Fail(e.what());
  } catch (const TitleFormatError& e) {
    return Fail(e.what());
  }
  return true;
}

std::string CTitle::GetFavoritesPath() const {
  std::string path = path_;
  ReplaceAll(path, ".pdb", "_fav.pdb");
  ReplaceAll(path, ".PDB", "_FAV.PDB");
  return path;
}

CTitle::HeaderPart CTitle::ReadHeaderPart(platform::IFile& file) const {
  HeaderPart part;
  part.container.Read(file, path_, 1);
  const uint32_t start = part.container.RecordListEnd();
  // Read into the record's bytes directly; what the format does not use
  // stays zero.
  const std::span<uint8_t> record(part.record);
  ReadZeroFilled(file, start, record.first(kHeaderRecordStartSize));
  const uint16_t word = GetBigEndian16(part.record.data());
  const size_t length = HeaderRecordLength(FormatIndexFromWord(word));
  if (length == 0) ThrowBadTitle(path_, "its format word " + Hex16(word) + " names no title format the reader knows");
  ReadZeroFilled(file, start + kHeaderRecordStartSize,
                 record.subspan(kHeaderRecordStartSize, length - kHeaderRecordStartSize));
  part.header = ParseHeaderRecord(part.record);

  const uint16_t n = part.container.RecordCount();
  const uint32_t f = FirstChapterRecord(part.header);
  if (f > n) {
    ThrowBadTitle(path_, "it has " + std::to_string(n) + " records, but its chapters start at record " +
                             std::to_string(f));
  }
  return part;
}

bool CTitle::Open() {
  Clear();
  try {
    // Taken before the reads: a change while they run shows later.
    stamp_ = fs_.Stamp(path_);
    auto file = fs_.OpenRead(path_);
    HeaderPart part = ReadHeaderPart(*file);
    fileLength_ = part.container.FileLength();
    container_ = std::move(part.container);
    headerRecord_ = std::make_unique<HeaderRecordBytes>(part.record);
    header_ = std::move(part.header);
    coverCaption_ = platform::AnsiToWide(header_.coverCaption);
    firstChapterRecord_ = static_cast<uint16_t>(FirstChapterRecord(header_));
    LoadTables(*file);
    ComputeChapterCount(*file);
    LoadContents(*file);
    if (!indexLists_) indexLists_ = std::make_unique<IndexLists>();
    indexLists_->Load(fs_, *file, {path_, GetFavoritesPath(), header_.Features(), header_.listRecord, &container_});
    file->Close();
    return true;
  } catch (const platform::FileError& e) {
    Clear();
    return Fail(e.what());
  } catch (const TitleFormatError& e) {
    Clear();
    return Fail(e.what());
  } catch (const std::bad_alloc&) {
    Clear();
    return Fail("Not enough memory to open " + path_ + ".");
  }
}

void CTitle::LoadTables(platform::IFile& file) {
  const bool first = header_.Features().contentsRecords;
  std::vector<uint8_t> tree = container_.ReadRecord(file, first ? kTreeRecordFirst : kTreeRecordAfterContents);
  dictionary_ = container_.ReadRecord(file, first ? kDictionaryRecordFirst : kDictionaryRecordAfterContents);
  decoder_ = std::make_unique<const PhraseDecoder>(std::move(tree), dictionary_);
}

void CTitle::ComputeChapterCount(platform::IFile& file) {
  const ListHeader* indexHeader = nullptr;
  indexListHeader_ = {};
  if (header_.Features().singleIndex && HasListRecord()) {
    if (header_.listRecord >= container_.RecordCount()) {
      ThrowBadTitle(path_, "its list record " + std::to_string(header_.listRecord) + " does not exist");
    }
    indexListHeader_ = ReadListHeader(file, container_, header_.listRecord);
    indexHeader = &indexListHeader_;
  }
  chapterCount_ = quorvel::ComputeChapterCount(header_, container_.RecordCount(), firstChapterRecord_,
                                               indexHeader, path_);
}

void CTitle::LoadContents(platform::IFile& file) {
  contents_ = ReadContents(file, container_, header_, path_);
  // A title counts as open while its tree is not empty: without entries
  // it could never be read.
  if (contents_.empty()) ThrowBadTitle(path_, "it has no contents entries");
}

void CTitle::Clear() {
  // The lists object stays (callers may hold it), emptied.
  if (indexLists_) indexLists_->Clear();
  stamp_.reset();
  contents_.clear();
  container_.Clear();
  dictionary_.clear();
  dictionary_.shrink_to_fit();
  decoder_.reset();
}

bool CTitle::HasChangedOnDisk() const {
  if (!stamp_ || !IsOpen()) return false;
  const std::optional<platform::FileStamp> now = fs_.Stamp(path_);
  return !now || *now != *stamp_;
}

std::string CTitle::ChangedOnDiskText() const {
  return path_ + (fs_.Stamp(path_) ? " has changed on disk." : " is no longer on disk.");
}

const PhraseDecoder& CTitle::GetPhraseDecoder() const { return decoder_ ? *decoder_ : EmptyDecoder(); }

const HeaderRecordBytes& CTitle::GetHeaderRecord() const {
  static const HeaderRecordBytes zeros{};
  return headerRecord_ ? *headerRecord_ : zeros;
}

IndexLists& CTitle::GetIndexLists() {
  if (!indexLists_) indexLists_ = std::make_unique<IndexLists>();
  return *indexLists_;
}

const IndexLists& CTitle::Lists() const {
  static const IndexLists empty;
  return indexLists_ ? *indexLists_ : empty;
}

bool CTitle::UsesIndexFirst() const { return header_.Features().indexLists && (header_.flags & kIndexFirstFlag) != 0; }

bool CTitle::HasListRecord() const { return header_.Features().indexLists && header_.listRecord != kNoListRecord; }

}  // namespace quorvel
