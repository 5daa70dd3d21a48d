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
// all hits sorted into one.
#pragma once

struct sqlite3;

namespace quorvel {

// Makes both known to the connection; false when FTS5 refuses them.
bool RegisterIndexFunctions(sqlite3* db);

}  // namespace quorvel
