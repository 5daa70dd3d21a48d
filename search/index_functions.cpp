#include "search/index_functions.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <cmath>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "search/snippet.h"

namespace quorvel {
namespace {

// A run of tokens [first, last] that is marked as one hit.
struct Range {
  int first = 0;
  int last = 0;
};

// The query's hits in column 0 as ranges of token positions, in order,
// overlapping ones joined as highlight() joins them.
int HitRanges(const Fts5ExtensionApi* api, Fts5Context* fts, std::vector<Range>& ranges) {
  int count = 0;
  int rc = api->xInstCount(fts, &count);
  for (int i = 0; rc == SQLITE_OK && i < count; ++i) {
    int phrase = 0, column = 0, offset = 0;
    rc = api->xInst(fts, i, &phrase, &column, &offset);
    const int size = api->xPhraseSize(fts, phrase);
    if (rc != SQLITE_OK || column != 0 || size <= 0) continue;
    const Range r{offset, offset + size - 1};
    if (!ranges.empty() && r.first <= ranges.back().last) {
      ranges.back().last = std::max(ranges.back().last, r.last);
    } else {
      ranges.push_back(r);
    }
  }
  return rc;
}

// The tokenizer's walk over the text, writing the marks.
struct Marking {
  const char* text = nullptr;
  int size = 0;
  std::vector<Range> ranges;
  size_t next = 0;      // the range to open or close next
  bool open = false;    // inside ranges[next]
  int token = 0;        // position of the next token
  int written = 0;      // bytes of text copied to out
  int stopAt = -1;      // byte where the first snippet's window ends, once known
  std::string out;
};

constexpr int kEnough = SQLITE_DONE;  // ends the walk: the snippet is marked

int MarkToken(void* context, int flags, const char*, int, int start, int end) {
  Marking& m = *static_cast<Marking*>(context);
  if (flags & FTS5_TOKEN_COLOCATED) return SQLITE_OK;
  const int position = m.token++;
  if (!m.open && m.stopAt >= 0 && start >= m.stopAt) return kEnough;
  if (m.next == m.ranges.size()) return m.stopAt >= 0 ? kEnough : SQLITE_OK;
  const Range& r = m.ranges[m.next];
  if (!m.open && position == r.first) {
    m.out.append(m.text + m.written, static_cast<size_t>(start - m.written));
    m.out += kHitOpen;
    m.written = start;
    m.open = true;
    if (m.stopAt < 0) {
      m.stopAt = static_cast<int>(SnippetWindowEnd(std::string_view(m.text, static_cast<size_t>(m.size)),
                                                   static_cast<size_t>(start)));
    }
  }
  if (m.open && position == r.last) {
    m.out.append(m.text + m.written, static_cast<size_t>(end - m.written));
    m.out += kHitClose;
    m.written = end;
    m.open = false;
    ++m.next;
  }
  return SQLITE_OK;
}

void HitMarksFunction(const Fts5ExtensionApi* api, Fts5Context* fts, sqlite3_context* result, int, sqlite3_value**) {
  try {
    Marking m;
    int rc = api->xColumnText(fts, 0, &m.text, &m.size);
    if (rc == SQLITE_OK) rc = HitRanges(api, fts, m.ranges);
    if (rc == SQLITE_OK && m.text && !m.ranges.empty()) {
      m.out.reserve(static_cast<size_t>(m.size) + 2 * std::min<size_t>(m.ranges.size(), 64));
      rc = api->xTokenize(fts, m.text, m.size, &m, MarkToken);
      if (rc == kEnough) rc = SQLITE_OK;
    }
    if (m.text) m.out.append(m.text + m.written, static_cast<size_t>(m.size - m.written));
    if (rc != SQLITE_OK) {
      sqlite3_result_error_code(result, rc);
      return;
    }
    sqlite3_result_text(result, m.out.data(), static_cast<int>(m.out.size()), SQLITE_TRANSIENT);
  } catch (const std::bad_alloc&) {
    // Carried across SQLite as its own out-of-memory code.
    sqlite3_result_error_nomem(result);
  }
}

}  // namespace

double PhraseIdf(int64_t tableRows, int64_t rowsWithPhrase) {
  const double idf = std::log((static_cast<double>(tableRows) - static_cast<double>(rowsWithPhrase) + 0.5) /
                              (static_cast<double>(rowsWithPhrase) + 0.5));
  // As bm25() takes it: a phrase in more than half the rows still counts a little.
  return idf <= 0.0 ? 1e-6 : idf;
}

namespace {

// What the rank of every row of one query shares: each phrase's IDF and
// the table's average row length, worked out at the query's first row.
struct Bm25Data {
  std::vector<double> idf;
  double averageLength = 0;
  // Whether the position lists may be counted by their bytes
  // (CountPhraseHits), as the query's first row of a phrase held twice
  // showed; walked until then.
  bool countBytes = false;
  bool checked = false;
};

// The hits of a phrase in the row, one by one through the iterator.
int WalkPhraseHits(const Fts5ExtensionApi* api, Fts5Context* fts, int phrase, int& hits) {
  Fts5PhraseIter it;
  int column = 0, offset = 0;
  hits = 0;
  int rc = api->xPhraseFirst(fts, phrase, &it, &column, &offset);
  for (; rc == SQLITE_OK && column >= 0; api->xPhraseNext(fts, &it, &column, &offset)) ++hits;
  return rc;
}

// The hits of a phrase in the row, counted in the bytes of its position
// list: after the first hit the iterator holds the rest of the list
// between it.a and it.b, one varint for each hit in a table of one column
// (a column mark would come only before another column), and a varint
// ends at each byte below 0x80. Much faster than the walk for a word a
// chapter holds a thousand times; whether the list is so laid out is
// checked against the walk on the query's first row.
int CountPhraseHits(const Fts5ExtensionApi* api, Fts5Context* fts, int phrase, int& hits) {
  Fts5PhraseIter it;
  int column = 0, offset = 0;
  hits = 0;
  const int rc = api->xPhraseFirst(fts, phrase, &it, &column, &offset);
  if (rc != SQLITE_OK || column < 0) return rc;
  hits = 1;
  const unsigned char* p = it.a;
  if (!p) return rc;
  // Eight bytes at a time: the top bit of each byte, clear where a varint ends.
  for (; it.b - p >= 8; p += 8) {
    uint64_t word;
    std::memcpy(&word, p, 8);
    // One bit a byte, summed into the top byte by the multiplication.
    hits += static_cast<int>((((~word & 0x8080808080808080ull) >> 7) * 0x0101010101010101ull) >> 56);
  }
  for (; p < it.b; ++p) hits += *p < 0x80;
  return rc;
}

int CountRow(const Fts5ExtensionApi*, Fts5Context*, void* count) {
  ++*static_cast<sqlite3_int64*>(count);
  return SQLITE_OK;
}

// deferred: the one phrase's IDF is left to the caller (1 here), who
// learns the rows from tally.
int MakeBm25Data(const Fts5ExtensionApi* api, Fts5Context* fts, bool deferred, RankTally& tally, Bm25Data& data) {
  sqlite3_int64 rows = 0, tokens = 0;
  int rc = api->xRowCount(fts, &rows);
  if (rc == SQLITE_OK) rc = api->xColumnTotalSize(fts, -1, &tokens);
  if (rc != SQLITE_OK) return rc;
  data.averageLength = static_cast<double>(tokens) / static_cast<double>(rows);
  tally.tableRows = rows;
  const int phrases = api->xPhraseCount(fts);
  if (deferred && phrases == 1) {
    tally.idfLeftOut = true;
    data.idf.push_back(1.0);
    return SQLITE_OK;
  }
  for (int i = 0; i < phrases; ++i) {
    sqlite3_int64 hits = 0;
    rc = api->xQueryPhrase(fts, i, &hits, CountRow);
    if (rc != SQLITE_OK) return rc;
    data.idf.push_back(PhraseIdf(rows, hits));
  }
  return SQLITE_OK;
}

// Rows with a rowid up to this have their length kept (4 bytes each).
constexpr sqlite3_int64 kMostKeptRowid = sqlite3_int64{1} << 24;

// The row's length in tokens: kept in lengths once read.
int RowLength(const Fts5ExtensionApi* api, Fts5Context* fts, std::vector<int32_t>& lengths, int& size) {
  const sqlite3_int64 rowid = api->xRowid(fts);
  const bool keep = rowid >= 0 && rowid <= kMostKeptRowid;
  const auto at = static_cast<size_t>(rowid);
  if (keep && at < lengths.size() && lengths[at] >= 0) {
    size = lengths[at];
    return SQLITE_OK;
  }
  const int rc = api->xColumnSize(fts, -1, &size);
  if (rc == SQLITE_OK && keep) {
    if (at >= lengths.size()) lengths.resize(std::min(std::max(at + 1, lengths.size() * 2), static_cast<size_t>(kMostKeptRowid) + 1), -1);
    lengths[at] = size;
  }
  return rc;
}

void FastBm25Function(const Fts5ExtensionApi* api, Fts5Context* fts, sqlite3_context* result, int count,
                      sqlite3_value** values) {
  constexpr double k1 = 1.2, b = 0.75;
  try {
    RankTally& tally = *static_cast<RankTally*>(api->xUserData(fts));
    auto* data = static_cast<Bm25Data*>(api->xGetAuxdata(fts, 0));
    int rc = SQLITE_OK;
    if (!data) {
      auto made = std::make_unique<Bm25Data>();
      tally.StartQuery();
      rc = MakeBm25Data(api, fts, count > 0 && sqlite3_value_int(values[0]) == 1, tally, *made);
      if (rc == SQLITE_OK) {
        data = made.get();
        rc = api->xSetAuxdata(fts, made.release(), [](void* p) { delete static_cast<Bm25Data*>(p); });
      }
    }
    int size = 0;
    if (rc == SQLITE_OK) rc = RowLength(api, fts, tally.lengths, size);
    double score = 0.0;
    const double length = static_cast<double>(size);
    if (rc == SQLITE_OK && !data->checked) {
      // Counted and walked on the rows until one holds a phrase twice; the
      // count stands only where both agree.
      for (size_t i = 0; rc == SQLITE_OK && !data->checked && i < data->idf.size(); ++i) {
        int counted = 0, walked = 0;
        rc = CountPhraseHits(api, fts, static_cast<int>(i), counted);
        if (rc == SQLITE_OK) rc = WalkPhraseHits(api, fts, static_cast<int>(i), walked);
        data->checked = counted != walked || walked > 1 || api->xColumnCount(fts) != 1;
        data->countBytes = counted == walked && api->xColumnCount(fts) == 1;
      }
    }
    for (size_t i = 0; rc == SQLITE_OK && i < data->idf.size(); ++i) {
      int hits = 0;
      rc = data->checked && data->countBytes ? CountPhraseHits(api, fts, static_cast<int>(i), hits)
                            : WalkPhraseHits(api, fts, static_cast<int>(i), hits);
      const double frequency = static_cast<double>(hits);
      score += data->idf[i] * ((frequency * (k1 + 1.0)) / (frequency + k1 * (1 - b + b * length / data->averageLength)));
    }
    if (rc != SQLITE_OK) {
      sqlite3_result_error_code(result, rc);
      return;
    }
    ++tally.rankedRows;
    sqlite3_result_double(result, -1.0 * score);
  } catch (const std::bad_alloc&) {
    sqlite3_result_error_nomem(result);
  }
}

}  // namespace

bool RegisterIndexFunctions(sqlite3* db, RankTally* tally) {
  fts5_api* api = nullptr;
  sqlite3_stmt* s = nullptr;
  if (sqlite3_prepare_v2(db, "SELECT fts5(?1)", -1, &s, nullptr) != SQLITE_OK) return false;
  sqlite3_bind_pointer(s, 1, static_cast<void*>(&api), "fts5_api_ptr", nullptr);
  sqlite3_step(s);
  sqlite3_finalize(s);
  return api && api->xCreateFunction(api, "hit_marks", nullptr, HitMarksFunction, nullptr) == SQLITE_OK &&
         api->xCreateFunction(api, "fast_bm25", tally, FastBm25Function, nullptr) == SQLITE_OK;
}

}  // namespace quorvel
