#include "titles/title.h"

#include <new>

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

// Where each format keeps its phrase dictionary and tree.
constexpr uint16_t kDictionaryRecord[] = {2, 2, 1, 1, 1};
constexpr uint16_t kTreeRecord[] = {3, 3, 2, 2, 2};

}  // namespace

CTitle::CTitle(platform::IFileSystem& fs, platform::IUserInterface* ui, std::string path) : fs_(fs), ui_(ui) {
  AttachPath(std::move(path));
}

CTitle::~CTitle() { Clear(); }

bool CTitle::Fail(const std::string& text) {
  lastError_ = text;
  if (ui_) ui_->ReportError(text);
  return false;
}

bool CTitle::AttachPath(std::string path) {
  Clear();
  path_ = std::move(path);
  name_.clear();
  databaseHeader_ = {};
  headerRecord_ = {};
  header_ = {};
  coverCaption_.clear();
  firstChapterRecord_ = 0;
  chapterCount_ = 0;
  indexListHeader_ = {};
  fileLength_ = 0;
  try {
    auto file = fs_.OpenRead(path_);
    databaseHeader_ = ReadDatabaseHeader(*file, path_);
    file->Close();
  } catch (const platform::FileError& e) {
    return Fail(e.what());
  } catch (const TitleFormatError& e) {
    return Fail(e.what());
  }
  name_ = DatabaseName(databaseHeader_);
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
  const uint32_t start = part.container.recordListEnd();
  const std::vector<uint8_t> first = ReadZeroFilled(file, start, kHeaderRecordStartSize);
  std::copy(first.begin(), first.end(), part.record.begin());
  const uint16_t word = GetBigEndian16(first.data());
  const size_t length = HeaderRecordLength(FormatIndexFromWord(word));
  if (length == 0) ThrowBadTitle(path_, "its format word " + Hex16(word) + " names no title format the reader knows");
  const std::vector<uint8_t> rest =
      ReadZeroFilled(file, start + kHeaderRecordStartSize, length - kHeaderRecordStartSize);
  std::copy(rest.begin(), rest.end(), part.record.begin() + kHeaderRecordStartSize);
  part.header = ParseHeaderRecord(part.record);

  const uint16_t n = part.container.recordCount();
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
    auto file = fs_.OpenRead(path_);
    HeaderPart part = ReadHeaderPart(*file);
    fileLength_ = part.container.fileLength();
    container_ = std::move(part.container);
    headerRecord_ = part.record;
    header_ = std::move(part.header);
    coverCaption_ = platform::AnsiToWide(header_.coverCaption);
    firstChapterRecord_ = static_cast<uint16_t>(FirstChapterRecord(header_));
    LoadTables(*file);
    ComputeChapterCount(*file);
    LoadContents(*file);
    indexLists_.Load(fs_, *file, {path_, GetFavoritesPath(), header_.format, header_.listRecord, &container_});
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
  const int format = header_.format;
  std::vector<uint8_t> tree = container_.ReadRecord(file, kTreeRecord[format]);
  dictionary_ = container_.ReadRecord(file, kDictionaryRecord[format]);
  decoder_ = PhraseDecoder(std::move(tree), dictionary_);
}

void CTitle::ComputeChapterCount(platform::IFile& file) {
  const ListHeader* indexHeader = nullptr;
  indexListHeader_ = {};
  if ((header_.format == 2 || header_.format == 3) && HasListRecord()) {
    if (header_.listRecord >= container_.recordCount()) {
      ThrowBadTitle(path_, "its list record " + std::to_string(header_.listRecord) + " does not exist");
    }
    indexListHeader_ = ReadListHeader(file, container_, header_.listRecord);
    indexHeader = &indexListHeader_;
  }
  chapterCount_ = quorvel::ComputeChapterCount(header_, container_.recordCount(), firstChapterRecord_,
                                               indexHeader, path_);
}

void CTitle::LoadContents(platform::IFile& file) {
  contents_ = ReadContents(file, container_, header_, path_);
  // A title counts as open while its tree is not empty: without entries
  // it could never be read.
  if (contents_.empty()) ThrowBadTitle(path_, "it has no contents entries");
}

void CTitle::Clear() {
  indexLists_.Clear();
  contents_.clear();
  container_.Clear();
  dictionary_.clear();
  dictionary_.shrink_to_fit();
  decoder_ = PhraseDecoder();
}

uint32_t CTitle::GetTitleId() {
  if (IsOpen()) return header_.format >= 2 ? header_.titleId : 0;
  try {
    auto file = fs_.OpenRead(path_);
    const HeaderPart part = ReadHeaderPart(*file);
    file->Close();
    return part.header.format >= 2 ? part.header.titleId : 0;
  } catch (const platform::FileError& e) {
    Fail(e.what());
  } catch (const TitleFormatError& e) {
    Fail(e.what());
  } catch (const std::bad_alloc&) {
    Fail("Not enough memory to read " + path_ + ".");
  }
  return 0;
}

bool CTitle::UsesIndexFirst() const { return header_.format >= 2 && (header_.flags & kIndexFirstFlag) != 0; }

bool CTitle::HasListRecord() const { return header_.format >= 2 && header_.listRecord != kNoListRecord; }

}  // namespace quorvel
