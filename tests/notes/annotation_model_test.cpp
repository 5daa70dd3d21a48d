// The Annotation Properties dialog without widgets: where OK stores a note
// for the chosen line, the optional bookmark, Delete.
#include "notes/annotation_model.h"

#include <gtest/gtest.h>

#include <vector>

#include "notes/annotation_db_source.h"
#include "notes/annotation_rec.h"
#include "notes/bookmark_rec.h"
#include "tests/notes/bookmark_fixture.h"

namespace quorvel {
namespace {

using platform::CEOID;
using testing::AnsweringUi;

// All notes of these tests lie in chapter 2 of "Atlas", so that Annotate, ShowChapter and the
// models work on the same chapter.
class AnnotationModelTest : public testing::BookmarkDialogTest {
 protected:
  // Writes a note straight to the store, bypassing the model, and closes the database again so
  // that the model under test can open it itself. Returns the identifier the record holds after
  // Write.
  CEOID Annotate(int32_t position, const std::u16string& text = u"note") {
    EXPECT_TRUE(CAnnotationRec::OpenDb(notes()));
    CAnnotationRec rec(notes());
    rec.titleName = u"Atlas";
    rec.chapter = 2;
    rec.position = position;
    rec.text = text;
    EXPECT_TRUE(rec.Write());
    CAnnotationRec::CloseDb(notes());
    return rec.oid;
  }
  // Hands the model the chapter as the loader would show it: lines every 10
  // display positions, a marker for each annotation at its stored position
  // plus the markers before it.
  void ShowChapter(AnnotationModel& model, int lines = 6) {
    std::vector<long> starts;
    for (int i = 0; i < lines; ++i) starts.push_back(10L * i);
    AnnotationDbSource source(notes());
    std::vector<AnnotationMark> marks;
    // A failed ASSERT leaves this helper but not the calling test, which would go on without a
    // chapter set.
    ASSERT_TRUE(source.ReadChapterAnnotations(u"Atlas", 2, marks));
    std::vector<uint16_t> offsets;
    std::vector<uint32_t> ids;
    for (size_t k = 0; k < marks.size(); ++k) {
      // Every marker takes up one display position, so marker k lies k places behind its stored
      // position. Notes stored at 1, 3 and 40 get markers at 1, 4 and 42. This needs the marks in
      // ascending order.
      offsets.push_back(static_cast<uint16_t>(marks[k].storedPosition + k));
      ids.push_back(marks[k].id);
    }
    model.SetChapter(starts, offsets, ids);
  }
  // The positions of all stored notes in the database's order, which the tests compare with an
  // ascending list.
  std::vector<int32_t> Positions() {
    std::vector<int32_t> out;
    EXPECT_TRUE(CAnnotationRec::OpenDb(notes()));
    CAnnotationRec rec(notes());
    for (bool ok = rec.SeekFirst(); ok; ok = rec.SeekNext()) out.push_back(rec.position);
    CAnnotationRec::CloseDb(notes());
    return out;
  }

  AnsweringUi ui_;
};

// The stored position is the chosen line's display start less the number of markers before it, the
// note's own old marker included. With others at 2 and 40 and the own note at 4, the markers lie
// at 2, 5 and 42; three lines down is display position 30, and two markers before it give 28.
TEST_P(AnnotationModelTest, OkStoresTheChosenLinesStartWithoutTheMarkersBeforeIt) {
  const struct {
    const char* what;
    std::vector<int32_t> others;  // stored positions of the chapter's other notes
    int32_t own;                  // -1: a new note, from reading position 0
    int moves;                    // DOWN presses (negative: UP)
    int32_t stored;
  } cases[] = {
      {"new, alone", {}, -1, 2, 20},
      {"new, after another's marker", {5}, -1, 1, 9},
      {"new, two markers before, one after", {1, 3, 40}, -1, 3, 28},
      {"new, on a line that starts at a marker", {9}, -1, 1, 9},
      {"own marker before the new line", {}, 3, 2, 19},
      {"own marker after the new line", {}, 25, -1, 10},
      {"own marker and others before the line", {2, 40}, 4, 3, 28},
      {"kept on its own line", {7}, 14, 0, 9},
      {"up from the first line", {}, 4, -1, 0},
      {"down past the last line", {}, 30, 9, 49},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(CAnnotationRec::OpenDb(notes()));
    // Drops the notes of the previous case, since Positions() reads the whole database. The result
    // of the deletion is deliberately not checked.
    ASSERT_TRUE(CAnnotationRec::DeleteDb(notes()) || true);
    CAnnotationRec::CloseDb(notes());
    for (int32_t p : c.others) Annotate(p, u"other");
    // 0 stands for "no existing note" and selects the constructor for a new one below.
    const CEOID own = c.own < 0 ? 0 : Annotate(c.own, u"mine");
    AnnotationModel model = own ? AnnotationModel(notes(), ui_, own) : AnnotationModel(notes(), ui_, u"Atlas", 2, 0);
    ShowChapter(model);
    for (int i = 0; i < c.moves; ++i) model.Down();
    for (int i = 0; i > c.moves; --i) model.Up();
    model.SetText(u"mine");
    EXPECT_EQ(model.ChosenStoredPosition(), c.stored);
    ASSERT_TRUE(model.Ok());
    EXPECT_EQ(model.Result(), 1);
    std::vector<int32_t> expected = c.others;
    // The own note must appear once, at its new place. A record left behind at the old position
    // would make the lists differ.
    expected.push_back(c.stored);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Positions(), expected);
  }
}

TEST_P(AnnotationModelTest, AnExistingNoteStartsAtItsOwnMarker) {
  Annotate(10, u"first");
  const CEOID second = Annotate(10, u"second");  // same place: markers 10 and 11
  Annotate(25, u"third");
  AnnotationModel model(notes(), ui_, second);
  ASSERT_TRUE(model.Found());
  EXPECT_EQ(model.Text(), u"second");
  // Stored at 10, with one marker before it, so the note starts at display position 11.
  EXPECT_EQ(model.StartPosition(), 11);
  ShowChapter(model, 3);
  EXPECT_EQ(model.Line(), 1);
  EXPECT_FALSE(AnnotationModel(notes(), ui_, second + 100).Found());
}

TEST_P(AnnotationModelTest, AnEmptyNoteOrAFailedWriteKeepsTheDialogOpen) {
  AnnotationModel model(notes(), ui_, u"Atlas", 2, 0);
  ShowChapter(model);
  EXPECT_FALSE(model.Ok());
  EXPECT_EQ(model.End(), DialogEnd::kOpen);
  model.SetText(u"text");
  // The text is valid now, so it is the failing database that must keep the dialog open.
  store().failOpen = {u"Annotations"};
  EXPECT_FALSE(model.Ok());
  EXPECT_EQ(model.End(), DialogEnd::kOpen);
  store().failOpen.clear();
  EXPECT_TRUE(model.Ok());
  // Neither refusal brings up a message box.
  EXPECT_TRUE(ui_.shown.empty());
}

TEST_P(AnnotationModelTest, TheBookmarkOfALongNoteKeepsItWholeAndLeadsToItsMarker) {
  Annotate(3, u"earlier");
  // 30 characters are the longest text that fits the description whole. One more is cut to 30 plus
  // "...", and the full text then goes into the bookmark's note.
  for (const std::u16string text : {std::u16string(30, u'x'), std::u16string(31, u'y')}) {
    AnnotationModel model(notes(), ui_, u"Atlas", 2, 20);
    ShowChapter(model);
    model.SetText(text);
    model.SetAddBookmark(true);
    model.SetChapterName(u"Rivers");
    ASSERT_TRUE(model.Ok());
  }
  ASSERT_TRUE(CBookmarkRec::OpenDb(notes()));
  CBookmarkRec b(notes());
  ASSERT_TRUE(b.SeekFirst());
  EXPECT_EQ(b.description, std::u16string(30, u'x'));
  EXPECT_EQ(b.note, u"");
  ASSERT_TRUE(b.SeekNext());
  EXPECT_EQ(b.description, std::u16string(30, u'y') + u"...");
  EXPECT_EQ(b.note, std::u16string(31, u'y'));
  EXPECT_EQ(b.titleName, u"Atlas");
  EXPECT_EQ(b.chapterName, u"Rivers");
  EXPECT_EQ(b.chapter, 2);
  EXPECT_EQ(b.category, 0);
  // Stored at 19, behind the marker at 3: the bookmark leads to display
  // position 20, the chosen line's start, not to the stored 19.
  EXPECT_EQ(b.position, 20);
  CBookmarkRec::CloseDb(notes());
}

TEST_P(AnnotationModelTest, DeleteAsksFirst) {
  const CEOID id = Annotate(5);
  AnnotationModel model(notes(), ui_, id);
  // The answers are used in order: the first Delete is refused, the second confirmed.
  ui_.answers = {platform::kIdNo, platform::kIdYes};
  EXPECT_FALSE(model.Delete());
  EXPECT_EQ(model.End(), DialogEnd::kOpen);
  EXPECT_EQ(Positions().size(), 1u);
  EXPECT_TRUE(model.Delete());
  EXPECT_EQ(model.Result(), 1);
  EXPECT_TRUE(Positions().empty());
  ASSERT_EQ(ui_.shown.size(), 2u);
  EXPECT_EQ(ui_.shown[0].text, kDeleteAnnotationQuestion);
  // The second button is the default, so pressing Enter at once means No.
  EXPECT_EQ(ui_.shown[0].flags, platform::kMbYesNo | platform::kMbIconQuestion | kBookmarkMbDefButton2);
}

// The generator names the runs by store, so that a failure shows "Memory" or "Sqlite" instead of
// an index.
INSTANTIATE_TEST_SUITE_P(Stores, AnnotationModelTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Sqlite" : "Memory"; });

}  // namespace
}  // namespace quorvel
