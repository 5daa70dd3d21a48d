// The library's search index on a device folder made of maker titles: kept
// in step with the title files, found through diacritics, opened at the
// hit, and rebuilt when search.db cannot be used.
#include <gtest/gtest.h>

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <latch>
#include <memory>
#include <thread>
#include <tuple>

#include "maker/title_writer.h"
#include "notes/annotation_rec.h"
#include "notes/bookmark_rec.h"
#include "notes/notes_context.h"
#include "platform/device_file_system.h"
#include "platform/object_store_memory.h"
#include "search/search_index.h"
#include "search/search_query.h"
#include "search/snippet.h"
#include "tests/platform/temp_dir.h"
#include "titles/decode_chapter.h"

namespace quorvel {
namespace {

// A temporary device for each test: title files go under root/files, which fs presents as the
// device's own paths, and search.db lies beside that folder in root. The members are initialised
// in the order declared, so dir must stay before root and root before fs.
class SearchIndexTest : public ::testing::Test {
 protected:
  SearchIndexTest() { std::filesystem::create_directories(root + "/files/My Documents"); }

  // A format-2 title in "\My Documents" with one chapter per text.
  void PutTitle(const std::string& file, const std::string& name, uint32_t id, std::vector<std::string> chapters) {
    maker::TitleDescription d;
    d.name = name;
    d.format = 2;
    d.titleId = id;
    for (size_t k = 0; k < chapters.size(); ++k) {
      // Chapters are numbered from 0 but named from 1, so chapter 1 is "Part 2". The loop has to
      // run before the texts are moved away below, since it takes their count.
      d.contents.push_back(maker::ContentsNode::Chapter(static_cast<uint16_t>(k), "Part " + std::to_string(k + 1)));
    }
    d.chapters = std::move(chapters);
    const maker::Bytes bytes = maker::WriteTitle(d).file;
    // Writing to an existing file name replaces that title, which is how the tests make a changed
    // book.
    dir.Write("device/files/My Documents/" + file, std::string(bytes.begin(), bytes.end()));
  }
  // The folder is listed afresh on each call, so a title deleted since the last update is missing
  // from the list and is dropped from the index.
  IndexSummary Update(SearchIndex& index) { return index.Update(fs, ListLibraryFiles(fs, {"\\My Documents"})); }
  std::vector<SearchHit> Find(SearchIndex& index, const std::string& q, SearchOptions o = {}) {
    return index.Search(q, o);
  }

  platform::testing::TempDir dir;
  std::string root = dir / "device";
  platform::DeviceFileSystem fs{root + "/files"};
};

TEST_F(SearchIndexTest, FindsThroughDiacriticsAndOpensAtTheHit) {
  // The literal is split before "Caf" because C, a and f are hex digits and would otherwise be
  // read as part of the \x02 escape. The title holds é as the single byte E9, while the query
  // below spells it in UTF-8 as C3 A9; both have to meet the plain "cafe" of the other title.
  PutTitle("bible.pdb", "Bible", 1, {"In the beginning.", "\x19Jonah\x1A\x02\x02" "Caf\xE9 first, and the Lord prepared a great fish to swallow up Jonah."});
  PutTitle("cafe.pdb", "Cafes", 2, {"A cafe by the sea, and another cafe, and a third cafe."});
  SearchIndex index(root, false);
  const IndexSummary s = Update(index);
  EXPECT_EQ(s.titles, 2);
  EXPECT_EQ(s.indexed, 2);

  std::vector<SearchHit> hits = Find(index, "Caf\xC3\xA9");
  ASSERT_EQ(hits.size(), 2u);
  EXPECT_EQ(hits[0].title, "Cafes");  // three hits in a short chapter rank first
  EXPECT_EQ(hits[1].title, "Bible");
  EXPECT_EQ(hits[1].file, "\\My Documents\\bible.pdb");
  EXPECT_EQ(hits[1].chapter, 1);
  EXPECT_EQ(hits[1].chapterName, "Part 2");
  // Smaller ranks are better, as with FTS5's bm25().
  EXPECT_LE(hits[0].rank, hits[1].rank);

  hits = Find(index, "\"great fish\"");
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_NE(hits[0].snippet.find("a [great fish] to"), std::string::npos) << hits[0].snippet;
  // The position is where the reader shows the phrase.
  CTitle title(fs, "\\My Documents\\bible.pdb");
  ASSERT_TRUE(title.Open());
  TitleListLookup lookup;
  NoAnnotations none;
  // The hit's position counts characters of the decoded text, not bytes of the stored chapter,
  // which also holds control codes. Decoding the chapter as the reader does shows that the offset
  // lands on the phrase.
  const auto chapter = DecodeChapter(title, 1, lookup, none);
  ASSERT_TRUE(chapter);
  EXPECT_EQ(chapter->TextView().substr(hits[0].position, 10), "great fish");

  // Queries match within one chapter. Words side by side must both occur, a star matches a prefix,
  // and "beginning OR sea" finds two rows because the words stand in chapters of different titles.
  EXPECT_EQ(Find(index, "swallow* Jonah").size(), 1u);
  EXPECT_EQ(Find(index, "cafe NOT fish").size(), 1u);
  EXPECT_EQ(Find(index, "Lord NEAR swallow").size(), 1u);
  EXPECT_EQ(Find(index, "beginning OR sea").size(), 2u);
  EXPECT_EQ(Find(index, "whale").size(), 0u);
  SearchOptions only;
  only.titleId = 1;
  EXPECT_EQ(Find(index, "cafe", only).size(), 1u);
  // A limit of 0 means no hits, not an unlimited search.
  only.limit = 0;
  EXPECT_EQ(Find(index, "cafe", only).size(), 0u);
  EXPECT_THROW(Find(index, "\"open"), SearchQueryError);
}

// The index ranks and marks with its own functions; each hit's rank and
// snippet are to be what FTS5's bm25() and highlight() give for the row.
TEST_F(SearchIndexTest, RanksAndSnippetsAreThoseOfBm25AndHighlight) {
  std::string sea, fish;
  for (int i = 0; i < 40; ++i) sea += "the sea and the fish of the sea, w" + std::to_string(i) + " don't. ";
  // Where no "whale" comes between, one round's "great fish" runs into the next round's "fish
  // fish", giving three in a row. The phrase "fish fish" then matches twice with a shared word,
  // which tests how overlapping hits are marked. "whale" comes at i = 0, 7, 14, 21 and 28.
  for (int i = 0; i < 30; ++i) fish += "fish fish w" + std::to_string(i) + " great fish " + (i % 7 ? "" : "whale ");
  PutTitle("a.pdb", "Alpha", 1, {sea, "A great fish: the Lord prepared it.", fish});
  PutTitle("b.pdb", "Beta", 2, {"fish", fish + sea, "whale whale whale of the sea"});
  SearchIndex index(root, false);
  Update(index);
  sqlite3* db = nullptr;
  // A second, read-only connection asks FTS5 itself for the expected values. It is opened after
  // Update, when the rows are already in the file.
  ASSERT_EQ(sqlite3_open_v2((root + "/search.db").c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  const char* queries[] = {"fish", "\"fish fish\"", "the sea", "\"great fish\" Lord", "wh*", "whale OR sea",
                           "sea NOT whale", "fish NEAR/2 whale", "don't", "w3*"};
  for (const char* q : queries) for (const bool onlyBeta : {false, true}) {
    SearchOptions all;
    // Six chapters are indexed, so this limit cuts nothing off and whole result sets can be
    // compared.
    all.limit = 1000;
    if (onlyBeta) all.titleId = 2;
    std::vector<std::pair<double, std::string>> found, expected;
    for (const SearchHit& h : index.Search(q, all)) found.emplace_back(h.rank, h.snippet);
    sqlite3_stmt* s = nullptr;
    // highlight() wraps the hits in the characters 1 and 2, and SnippetAround makes the expected
    // snippet from that marked text. The title filter narrows the rows returned, but bm25() still
    // takes its word and length statistics from the whole table.
    const std::string sql = std::string("SELECT bm25(passages), highlight(passages, 0, char(1), char(2)) "
                                        "FROM passages WHERE passages MATCH ?1") +
                            (onlyBeta ? " AND rowid IN (SELECT id FROM rows WHERE title_id = 2)" : "");
    ASSERT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr), SQLITE_OK);
    const std::string match = TranslateSearchQuery(q);
    sqlite3_bind_text(s, 1, match.c_str(), -1, SQLITE_TRANSIENT);
    while (sqlite3_step(s) == SQLITE_ROW) {
      expected.emplace_back(sqlite3_column_double(s, 0),
                            SnippetAround(reinterpret_cast<const char*>(sqlite3_column_text(s, 1))));
    }
    sqlite3_finalize(s);
    // The SQL names no order, so both lists are sorted before comparing. The ranks are compared as
    // exact doubles, so the index's own arithmetic has to agree with bm25() to the last bit.
    std::sort(found.begin(), found.end());
    std::sort(expected.begin(), expected.end());
    // With the title filter a query may rightly find nothing: "Lord" occurs in Alpha alone, so the
    // query that needs it has no row in Beta.
    if (!onlyBeta) {
      EXPECT_FALSE(found.empty()) << q;
    }
    EXPECT_EQ(found, expected) << q << onlyBeta;
  }
  sqlite3_close(db);
}

// A page is the first rows of the whole ranking by bm25(), rows of equal
// rank in the order they were indexed: the same for every page size, with
// rank ties (the same chapter in several titles) and near-ties (chapters a
// word longer), words in every row (whose IDF is the smallest there is)
// and words in few.
TEST_F(SearchIndexTest, APageIsTheFirstRowsOfTheWholeRanking) {
  for (int t = 0; t < 4; ++t) {
    std::vector<std::string> chapters;
    for (int k = 0; k < 6; ++k) {
      std::string text;
      // The text depends on (t + k) % 3, k % 2 and (t * k) % 3, so titles 0 and 3 have identical
      // chapters and tie at every k. In title 1, chapters 2 and 5 both hold one sea phrase and "w2
      // w1", but chapter 5 has "whale" as well and is one word longer.
      for (int r = (t + k) % 3; r >= 0; --r) text += "the sea and the fish of the sea ";
      if (k % 2) text += "whale ";
      for (int w = (t * k) % 3; w > 0; --w) text += "w" + std::to_string(w) + " ";
      chapters.push_back(text);
    }
    PutTitle("t" + std::to_string(t) + ".pdb", "Title " + std::to_string(t), static_cast<uint32_t>(t + 1), chapters);
  }
  SearchIndex index(root, false);
  Update(index);
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open_v2((root + "/search.db").c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  using Row = std::tuple<std::string, int, double>;
  // The first `limit` rows by bm25(), of one title when titleId is not 0.
  auto ranking = [&](const std::string& q, int limit, int titleId) {
    std::vector<Row> rows;
    // The row id as second sort key settles equal ranks by the order of indexing. Without it
    // SQLite could return ties in any order and the comparison would not be stable.
    const std::string sql = std::string("SELECT r.file, r.chapter, bm25(passages) FROM passages JOIN rows AS r"
                                        " ON r.id = passages.rowid WHERE passages MATCH ?1") +
                            (titleId ? " AND r.title_id = ?3" : "") + " ORDER BY bm25(passages), passages.rowid LIMIT ?2";
    sqlite3_stmt* s = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    const std::string match = TranslateSearchQuery(q);
    sqlite3_bind_text(s, 1, match.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int(s, 2, limit);
    // The ?3 parameter is in the SQL just when a title is asked for, so it is bound under the same
    // condition.
    if (titleId) sqlite3_bind_int(s, 3, titleId);
    while (sqlite3_step(s) == SQLITE_ROW) {
      rows.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)), sqlite3_column_int(s, 1),
                        sqlite3_column_double(s, 2));
    }
    sqlite3_finalize(s);
    return rows;
  };
  const char* queries[] = {"the", "fish", "the sea", "\"the sea\"", "\"of the sea\" and", "whale", "fish OR whale",
                           "sea NOT whale", "wh* the", "w1 OR w2"};
  auto compare = [&](const char* when) {
    for (const char* q : queries) {
      for (const int titleId : {0, 3}) {
        // There are 24 rows at first, so 30 asks for more than exist and compares the whole
        // ranking, while the small limits cut through groups of ties.
        for (const int limit : {1, 2, 5, 9, 30}) {
          SearchOptions o;
          o.limit = limit;
          if (titleId) o.titleId = static_cast<uint32_t>(titleId);
          std::vector<Row> page;
          for (const SearchHit& h : index.Search(q, o)) page.emplace_back(h.file, h.chapter, h.rank);
          EXPECT_EQ(page, ranking(q, limit, titleId)) << when << ": " << q << " title " << titleId << " limit " << limit;
        }
      }
    }
  };
  compare("as indexed");
  // The rank reads each row's length once and keeps it: rows changed
  // through this index or through another connection rank anew, also
  // where the new rows take the places of the last title's old ones.
  PutTitle("t3.pdb", "Title 3", 4, {"fish", "the sea and the fish of the sea whale w1 w1 w1", "the sea"});
  Update(index);
  compare("changed here");
  PutTitle("t3.pdb", "Title 3", 4, {"the the the fish of the sea", "whale of the sea and the fish w2", "w2 the sea"});
  {
    // The first index stays open with whatever it has kept about row lengths while this one writes
    // the change. The next comparison fails if the first goes on ranking with old lengths.
    SearchIndex other(root, false);
    Update(other);
  }
  compare("changed by another connection");
  sqlite3_close(db);
}

TEST_F(SearchIndexTest, OnlyWhatChangedIsIndexedAndWhatIsGoneIsRemoved) {
  PutTitle("a.pdb", "Alpha", 1, {"apples and pears"});
  PutTitle("b.pdb", "Beta", 2, {"bananas"});
  PutTitle("c.pdb", "Gamma", 3, {"cherries"});
  {
    // The block closes the index, so the one opened next has just the file to learn from.
    SearchIndex index(root, false);
    EXPECT_EQ(Update(index).indexed, 3);
  }
  SearchIndex index(root, false);  // what the index holds lasts
  IndexSummary s = Update(index);
  EXPECT_EQ(s.unchanged, 3);
  EXPECT_EQ(s.indexed, 0);

  // The name and the id stay the same and the content differs, so the change has to be noticed
  // from the file itself.
  PutTitle("b.pdb", "Beta", 2, {"blueberries instead"});
  ASSERT_EQ(::unlink((root + "/files/My Documents/c.pdb").c_str()), 0);
  s = Update(index);
  EXPECT_EQ(s.indexed, 1);
  EXPECT_EQ(s.unchanged, 1);
  EXPECT_EQ(s.removed, 1);
  // titles counts the files now present: one indexed and one unchanged make 2, and the removed one
  // is not among them.
  EXPECT_EQ(s.titles, 2);
  EXPECT_TRUE(Find(index, "bananas").empty());
  EXPECT_EQ(Find(index, "blueberries").size(), 1u);
  EXPECT_TRUE(Find(index, "cherries").empty());
  EXPECT_EQ(Find(index, "apples").size(), 1u);
}

// Another program writing search.db is no damage: the index stays as it
// is, is read meanwhile, and a change waits until the other is done.
TEST_F(SearchIndexTest, AnIndexInUseByAnotherProgramIsNeitherRebuiltNorMisread) {
  PutTitle("a.pdb", "Alpha", 1, {"apples"});
  { SearchIndex first(root, false); Update(first); }
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open((root + "/search.db").c_str(), &other), SQLITE_OK);
  // This holds the write lock until the COMMIT below. Reading still works meanwhile because the
  // database uses write-ahead logging, where a writer does not shut out readers.
  ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
  std::vector<std::string> messages;
  SearchIndex index(root, false, &messages);
  // No message means that nothing was rebuilt. messages[0] is evaluated just when the check fails,
  // and then the list is not empty.
  EXPECT_TRUE(messages.empty()) << messages[0];
  EXPECT_EQ(Find(index, "apples").size(), 1u);
  PutTitle("b.pdb", "Beta", 2, {"bananas"});
  // EXPECT_THROW would check the type alone; the catch also checks that the text tells the user
  // why the write failed.
  try {
    Update(index);
    ADD_FAILURE() << "written while another program held the index";
  } catch (const SearchIndexError& e) {
    EXPECT_NE(std::string(e.what()).find("in use by another program"), std::string::npos) << e.what();
  }
  sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  // The same object is used again after its failed update, so that failure must leave it able to
  // write. Alpha is unchanged and Beta is the one title indexed.
  EXPECT_EQ(Update(index).indexed, 1);
  EXPECT_EQ(Find(index, "apples").size(), 1u);
  EXPECT_EQ(Find(index, "bananas").size(), 1u);
}

// Two programs that open a device's first search.db at the same moment
// (two index-library runs, the reader and qtitle) make one index between
// them: neither takes the other's half-made one for damage and removes it.
TEST_F(SearchIndexTest, TwoProgramsMakingTheFirstIndexAtOnceShareIt) {
  PutTitle("a.pdb", "Alpha", 1, {"apples"});
  // Which thread gets ahead differs from run to run, so the race is repeated to meet more of the
  // possible interleavings.
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    std::filesystem::remove(root + "/search.db");
    // The log and shared-memory files go with the database, since a log left behind belongs to the
    // removed file and not to the new one.
    std::filesystem::remove(root + "/search.db-wal");
    std::filesystem::remove(root + "/search.db-shm");
    std::vector<std::string> messages[2];
    std::string failures[2];
    // Both threads wait here until the other has arrived, so they open the index as nearly
    // together as possible.
    std::latch start(2);
    const auto open = [&](int who) {
      start.arrive_and_wait();
      // An exception leaving a std::thread's function would end the whole test program, so it is
      // kept as text. Each thread writes to its own slot, and the slots are read after the join,
      // so no lock is needed.
      try {
        SearchIndex index(root, false, &messages[who]);
        Update(index);
      } catch (const std::exception& e) {
        failures[who] = e.what();
      }
    };
    std::thread other(open, 1);
    open(0);
    other.join();
    for (int who = 0; who < 2; ++who) {
      EXPECT_EQ(failures[who], "");
      EXPECT_TRUE(messages[who].empty()) << messages[who][0];
    }
    // One hit, not two: both threads ran an update, yet the title is in the index once.
    SearchIndex after(root, false);
    EXPECT_EQ(Find(after, "apples").size(), 1u);
  }
}

TEST_F(SearchIndexTest, TheSnippetIsAboutTwentyWordsAroundTheHit) {
  std::string text;
  for (int i = 0; i < 60; ++i) text += (i == 30 ? std::string("needle") : "w" + std::to_string(i)) + " ";
  PutTitle("long.pdb", "Long", 1, {text});
  SearchIndex index(root, false);
  Update(index);
  const std::vector<SearchHit> hits = Find(index, "needle");
  ASSERT_EQ(hits.size(), 1u);
  // Six words before the hit, the hit itself and thirteen after it make twenty: w24 to w29,
  // needle, w31 to w43. The dots at both ends show that the text was cut there.
  EXPECT_EQ(hits[0].snippet, "...w24 w25 w26 w27 w28 w29 [needle] w31 w32 w33 w34 w35 w36 w37 w38 w39 w40 w41 w42 w43...");
}

TEST_F(SearchIndexTest, ATitleThatCannotBeDecodedIsSkippedAndCounted) {
  // The chapter without any text must not make its title fail, as the second chapter is still to
  // be found.
  PutTitle("a.pdb", "Alpha", 1, {"\x19\x1A\x1F\x02" "FF0000", "apples"});  // a chapter of codes only
  dir.Write("device/files/My Documents/broken.pdb", std::string(200, 'x'));
  SearchIndex index(root, false);
  IndexSummary s = Update(index);
  EXPECT_EQ(s.indexed, 1);
  EXPECT_EQ(s.failed, 1);
  ASSERT_EQ(s.failures.size(), 1u);
  // rfind with position 0 can match at the start alone, so this asks whether the message begins
  // with the path.
  EXPECT_EQ(s.failures[0].rfind("\\My Documents\\broken.pdb", 0), 0u) << s.failures[0];
  // The file name starts at offset 14 of the path, after "\My Documents\". A search from 20
  // therefore misses that first mention and finds just a repeated one.
  EXPECT_EQ(s.failures[0].find("broken.pdb", 20), std::string::npos) << "named once: " << s.failures[0];
  EXPECT_EQ(Find(index, "apples").size(), 1u);
  s = Update(index);  // not tried again while it stays as it is, still counted
  EXPECT_EQ(s.failed, 1);
  EXPECT_EQ(s.unchanged, 1);
}

TEST_F(SearchIndexTest, ASearchDbThatCannotBeUsedIsBuiltAgain) {
  PutTitle("a.pdb", "Alpha", 1, {"apples"});
  const std::string outside = dir / "outside.db";
  dir.Write("outside.db", "precious");
  const struct {
    const char* why;
    std::function<void()> spoil;
    const char* message;
  } cases[] = {
      {"garbage", [&] { dir.Write("device/search.db", std::string(4096, 'z')); }, "is damaged"},
      {"foreign database", [&] {
         // The file left by the case before is removed first, so that SQLite makes a new database
         // here and does not add to a valid index.
         std::filesystem::remove(root + "/search.db");
         sqlite3* db = nullptr;
         sqlite3_open((root + "/search.db").c_str(), &db);
         sqlite3_exec(db, "CREATE TABLE meta(key, value); INSERT INTO meta VALUES('format', 'other')", nullptr,
                      nullptr, nullptr);
         sqlite3_close(db);
       }, "not a search index of this version"},
      {"another program's database", [&] {
         std::filesystem::remove(root + "/search.db");
         sqlite3* db = nullptr;
         sqlite3_open((root + "/search.db").c_str(), &db);
         // Without a meta table nothing marks this database as a search index of any kind, so its
         // message differs from that of the case before.
         sqlite3_exec(db, "CREATE TABLE notes(x)", nullptr, nullptr, nullptr);
         sqlite3_close(db);
       }, "another program's database"},
      {"a link out of the device", [&] {
         std::filesystem::remove(root + "/search.db");
         std::filesystem::create_symlink(outside, root + "/search.db");
       }, "is not a plain file"},
  };
  // The cases run in order on one device. Each ends with a working index, which the next one
  // spoils before opening it again.
  for (const auto& c : cases) {
    c.spoil();
    std::vector<std::string> messages;
    SearchIndex index(root, false, &messages);
    if (c.message) {
      ASSERT_EQ(messages.size(), 1u) << c.why;
      EXPECT_NE(messages[0].find(c.message), std::string::npos) << messages[0];
      EXPECT_NE(messages[0].find("built again"), std::string::npos) << messages[0];
    }
    EXPECT_EQ(Update(index).indexed, 1) << c.why;
    EXPECT_EQ(Find(index, "apples").size(), 1u) << c.why;
  }
  // The file behind the link must keep its bytes: the rebuild replaces the link and does not write
  // through it.
  EXPECT_EQ(dir.Read("outside.db"), "precious");
  struct stat st {};
  // lstat looks at the entry itself, whereas stat would follow a link and report the plain file at
  // its end.
  ASSERT_EQ(::lstat((root + "/search.db").c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
}

TEST_F(SearchIndexTest, NotesAreFoundBesideTheChapters) {
  PutTitle("a.pdb", "Alpha", 7, {"apples and pears"});
  platform::MemoryObjectStore store;
  NotesContext notes(store, NotesProgram::kReader);
  {
    // Annotations and bookmarks have separate databases, each opened, written and closed before
    // the index reads the notes. The records carry the title's name and no id, so the id 7 and the
    // file checked below come from matching "Alpha" to the indexed title.
    ASSERT_TRUE(CAnnotationRec::OpenDb(notes));
    CAnnotationRec a(notes);
    a.titleName = u"Alpha";
    a.chapter = 0;
    a.position = 4;
    a.text = u"remember the orchard";
    ASSERT_TRUE(a.Write());
    CAnnotationRec::CloseDb(notes);
    ASSERT_TRUE(CBookmarkRec::OpenDb(notes));
    CBookmarkRec b(notes);
    b.titleName = u"Alpha";
    b.chapterName = u"Walks";  // as the bookmark recorded it
    b.description = u"Orchard walk";
    b.note = u"apples again";
    b.position = 11;
    ASSERT_TRUE(b.Write());
    CBookmarkRec::CloseDb(notes);
  }
  SearchIndex index(root, false);
  // The titles are indexed first, so that Alpha and its chapter are there for the notes to be
  // matched with.
  Update(index);
  ASSERT_TRUE(index.UpdateNotes(notes));
  std::vector<SearchHit> hits = Find(index, "orchard");
  // One hit is the annotation's text, the other the bookmark's description, whose capital O does
  // not matter.
  ASSERT_EQ(hits.size(), 2u);
  // "pears" stands in the chapter alone, so this hit supplies the chapter's indexed name to
  // compare the annotation with.
  const std::vector<SearchHit> text = Find(index, "pears");
  ASSERT_EQ(text.size(), 1u);
  ASSERT_FALSE(text[0].chapterName.empty());
  for (const SearchHit& h : hits) {
    EXPECT_NE(h.kind, SearchKind::kChapter);
    EXPECT_EQ(h.titleId, 7u);
    EXPECT_EQ(h.file, "\\My Documents\\a.pdb");
    // A bookmark names the chapter it recorded; an annotation records none
    // and is named by its chapter in the index.
    EXPECT_EQ(h.chapterName, h.kind == SearchKind::kBookmark ? "Walks" : text[0].chapterName);
  }
  SearchOptions notesOnly;
  notesOnly.notesOnly = true;
  // "apples" is in the chapter and in the bookmark's note. With notesOnly the chapter drops out
  // and one hit is left; without it there are two.
  hits = Find(index, "apples", notesOnly);
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0].kind, SearchKind::kBookmark);
  EXPECT_EQ(hits[0].position, 11u);
  EXPECT_EQ(Find(index, "apples").size(), 2u);
  ASSERT_TRUE(index.UpdateNotes(notes));  // replaced, not added again
  EXPECT_EQ(Find(index, "apples").size(), 2u);
}

}  // namespace
}  // namespace quorvel
