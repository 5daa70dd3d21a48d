// The index's own FTS5 functions, made known to each connection.
//
// hit_marks(passages): the row's text with each hit of the query between
// kHitOpen and kHitClose (search/snippet.h), overlapping hits joined, as
// FTS5's highlight() marks them; but marks only as far as the snippet of
// the first hit reaches, the rest of the text as it is. (highlight()
// copies all it has written for every mark, which takes long for a
// chapter that holds a word a thousand times.)
//
// fast_bm25(passages): the row's BM25 rank, the very value of FTS5's
// bm25() (k1 1.2, b 0.75, every phrase's IDF over the whole table, lower
// is better), with each phrase's hits counted in its own list instead of
// all hits sorted into one. fast_bm25(passages, 1) for a query of one
// phrase ranked on every row it matches leaves that phrase's IDF out (as
// 1): the rows it ranks are the rows that hold the phrase, so the caller
// multiplies each rank by PhraseIdf(tableRows, rankedRows) afterwards,
// which gives the same value without a second pass over the table.
#pragma once

#include <cstdint>
#include <vector>

struct sqlite3;

namespace quorvel {

// What fast_bm25 saw of the query it ranked last on the connection.
struct RankTally {
  int64_t tableRows = 0;   // rows of the whole table
  int64_t rankedRows = 0;  // rows ranked
  bool idfLeftOut = false;  // by fast_bm25(passages, 1) for one phrase
  // Each row's length in tokens by rowid (-1 where not yet known), as
  // fast_bm25 read them, kept from query to query: reading a row's length
  // from the table is a lookup of its own. The connection's owner clears
  // it whenever the table may have changed (ForgetLengths).
  std::vector<int32_t> lengths;
  int64_t dataVersion = -1;  // the database's data_version they are of

  // Before a query: the counts start again, the lengths stay.
  void StartQuery() {
    tableRows = rankedRows = 0;
    idfLeftOut = false;
  }
  void ForgetLengths() { std::vector<int32_t>().swap(lengths); }
};

// Makes both known to the connection, fast_bm25 counting into tally
// (which must outlast the connection); false when FTS5 refuses them.
bool RegisterIndexFunctions(sqlite3* db, RankTally* tally);

// bm25()'s IDF of a phrase that rowsWithPhrase of the table's rows hold.
double PhraseIdf(int64_t tableRows, int64_t rowsWithPhrase);

}  // namespace quorvel
