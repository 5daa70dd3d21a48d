// Reading one index entry, with the prefix-coded names of the entries
// before it when needed.
//
// A name (or target name) that starts with a prefix code needs the decoded
// name of the entry before it. The read walks back, keeping the stored
// bytes it passes, until it reaches an entry stored in full, entry 0, the
// entry the last-read cache holds, or a known checkpoint (every
// kCheckpointSpacing-th entry's decoded field is kept once decoded). A walk
// that grows longer than twice the spacing settles the first checkpoint it
// passed by decoding forward from the nearest known one below, so no walk
// is longer than that and each stretch of a list is decoded forward at
// most once, whatever its entries hold.
#include <limits>
#include <memory>

#include "platform/code_page.h"
#include "titles/index_list.h"
#include "titles/index_list_records.h"
#include "titles/prefix_name.h"

namespace quorvel {
namespace {

using index_records::ListRecordReader;
using index_records::RawEntry;

bool NeedsPrevious(const std::vector<uint8_t>& stored) {
  for (uint8_t b : stored) {
    if (b == 0) return false;
    if (b < 32) return true;
  }
  return false;
}

std::string Decode(const std::vector<uint8_t>& stored, std::string_view previous) {
  return DecodePrefixedName(stored.data(), stored.size(), previous, std::numeric_limits<size_t>::max());
}

}  // namespace

std::string IndexLists::DecodeField(ListRecordReader& reader, const Selected& s, int64_t i, const RawEntry& raw,
                                    bool target) {
  const ListKey key{s.info.fromFavorites, s.info.headerRecord};
  LastField& last = target ? lastTarget_ : lastName_;
  if (last.valid && last.key == key && last.entry == i) return last.value;

  FieldCheckpoints& table = checkpoints_[key];
  std::vector<std::string>& points = target ? table.targets : table.names;
  std::vector<bool>& known = target ? table.knownTargets : table.knownNames;
  if (points.empty()) {
    const size_t n = static_cast<size_t>(s.info.header.entryCount / kCheckpointSpacing) + 1;
    points.resize(n);
    known.resize(n);
  }
  auto stored = [&](int64_t m) {
    std::vector<uint8_t> bytes;
    if (!reader.StoredName(m == i ? raw : reader.Entry(m), target, bytes)) bytes.clear();  // none: empty
    return bytes;
  };
  auto keep = [&](int64_t m, const std::string& value) {
    if (m % kCheckpointSpacing != 0) return;
    points[static_cast<size_t>(m / kCheckpointSpacing)] = value;
    known[static_cast<size_t>(m / kCheckpointSpacing)] = true;
  };
  // Makes checkpoint p known by decoding forward from the nearest known
  // one below it (or from entry 0).
  auto settle = [&](int64_t p) {
    int64_t c = p / kCheckpointSpacing;
    while (c > 0 && !known[static_cast<size_t>(c)]) --c;
    int64_t m = c * kCheckpointSpacing;
    std::string value = known[static_cast<size_t>(c)] ? points[static_cast<size_t>(c)] : Decode(stored(0), {});
    keep(m, value);
    while (m < p) {
      ++m;
      value = Decode(stored(m), value);
      keep(m, value);
    }
  };

  // Walk back from i; walked[k] holds entry i - k's stored bytes.
  std::vector<std::vector<uint8_t>> walked;
  std::string previous;
  int64_t unknownPoint = -1;  // the first checkpoint passed that was not known
  for (int64_t m = i;; --m) {
    walked.push_back(stored(m));
    if (m == 0 || !NeedsPrevious(walked.back())) break;
    const int64_t p = m - 1;
    if (last.valid && last.key == key && last.entry == p) {
      previous = last.value;
      break;
    }
    if (p % kCheckpointSpacing == 0) {
      if (known[static_cast<size_t>(p / kCheckpointSpacing)]) {
        previous = points[static_cast<size_t>(p / kCheckpointSpacing)];
        break;
      }
      if (unknownPoint < 0) unknownPoint = p;
    }
    if (unknownPoint >= 0 && static_cast<int64_t>(walked.size()) > 2 * kCheckpointSpacing) {
      // A long chain: settle the checkpoint passed first and start there.
      settle(unknownPoint);
      previous = points[static_cast<size_t>(unknownPoint / kCheckpointSpacing)];
      walked.resize(static_cast<size_t>(i - unknownPoint));
      break;
    }
  }
  // Decode forward from the end of the walk to i.
  std::string value;
  for (size_t k = walked.size(); k-- > 0;) {
    value = Decode(walked[k], previous);
    keep(i - static_cast<int64_t>(k), value);
    if (k > 0) previous = std::move(value);
  }
  last = {true, key, i, value};
  return value;
}

bool IndexLists::ReadIndexEntry(platform::IFileSystem& fs, std::u16string_view listName, int64_t i,
                                platform::IFile* file, bool withTarget, IndexEntry& entry) {
  std::lock_guard lock(mutex_);
  Selected s;
  if (!Select(listName, s)) return false;
  if (i < 0 || i >= int64_t{s.info.header.entryCount}) return false;

  std::unique_ptr<platform::IFile> own;
  if (!file) {
    own = fs.OpenRead(*s.path);
    file = own.get();
  }
  ListRecordReader reader(*file, *s.container, s.info, *s.path);
  const RawEntry raw = reader.Entry(i);

  IndexEntry result;
  result.name = platform::AnsiToWide(DecodeField(reader, s, i, raw, false));
  result.chapter = static_cast<int>(raw.chapterNumber) - 1;
  if (withTarget) result.targetName = platform::AnsiToWide(DecodeField(reader, s, i, raw, true));
  if (own) own->Close();
  entry = std::move(result);
  return true;
}

}  // namespace quorvel
