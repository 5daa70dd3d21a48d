// The Find Text window's model over a frame with a maker title: the walk
// through the chapters, stepping through the hits, the messages and closing
// (also while a walk lets messages run).
#include <functional>
#include <memory>

#include "platform/code_page.h"
#include "platform/fixed_metrics_dc.h"
#include "tests/reader/frame_test_fixture.h"
#include "view/reader/find_text_model.h"

namespace quorvel::testing {
using namespace quorvel::reader;
namespace {

class FakeFindWindow : public IFindTextWindow {
 public:
  platform::Rect WindowRect() override { return rect; }
  platform::Rect FrameRect() override { return frameRect; }
  platform::Rect ScreenRect() override { return screenRect; }
  void MoveTo(int left, int top) override {
    rect = {left, top, left + rect.Width(), top + rect.Height()};
    moves.push_back(rect);
  }
  void Refresh() override {
    if (model != nullptr && (statuses.empty() || statuses.back() != model->Status())) {
      statuses.push_back(model->Status());
    }
  }
  void SetInputPanel(bool raised) override { panel = raised; }
  void PumpMessages() override {
    if (duringPump) duringPump();
  }
  void Destroy() override {
    destroyed = true;
    owner.reset();  // the widget deletes its model
    model = nullptr;
  }

  platform::Rect rect{10, 60, 210, 160};
  platform::Rect frameRect{0, 0, 240, 300};
  platform::Rect screenRect{0, 0, 1024, 768};
  std::vector<platform::Rect> moves;
  std::vector<std::u16string> statuses;
  bool panel = false;
  bool destroyed = false;
  std::function<void()> duringPump;
  std::unique_ptr<FindTextModel> owner;
  FindTextModel* model = nullptr;
};

class FindTextTest : public FrameTest {
 protected:
  // A title "Book" whose chapter k ("C0", "C1", ...) holds texts[k].
  void AddBook(const std::vector<std::string>& texts) {
    maker::TitleDescription d;
    d.name = "Book";
    std::vector<maker::ContentsNode> nodes;
    for (size_t k = 0; k < texts.size(); ++k) {
      nodes.push_back(maker::ContentsNode::Chapter(static_cast<uint16_t>(k), "C" + std::to_string(k)));
      d.chapters.push_back(maker::ContentBuilder(4).Paragraph().Text(texts[k]).Finish());
    }
    d.contents = {maker::ContentsNode::Section("Book", nodes)};
    AddTitle(d, "Book.pdb");
    OpenByName(u"Book");
  }
  FindTextModel& OpenWindow(FakeFindWindow& w, const std::u16string& text) {
    w.owner = std::make_unique<FindTextModel>(frame);
    w.model = w.owner.get();
    w.model->Open(w);
    w.model->SetText(text);
    return *w.model;
  }
  // The marked occurrence at the current hit, as the view shows it.
  std::string MarkedAtCurrentHit() {
    const auto search = frame.CurrentSearch();
    const CSearchHit& hit = *search->GetHit(search->Current());
    return ShownText().substr(hit.position, 2 + search->SearchText().size() + 1);
  }

  FakeFindWindow win;
};

TEST_F(FindTextTest, StepsThroughHitsAcrossChaptersAndBack) {
  AddBook({"nothing", "a Heart here", "HEART and heart", "none"});
  FindTextModel& find = OpenWindow(win, u"heart");
  // At the frame's top right, not over the hit line shown later.
  EXPECT_EQ(win.moves.front(), (platform::Rect{24, 80, 224, 180}));
  EXPECT_TRUE(win.panel);
  EXPECT_TRUE(find.NextEnabled());
  EXPECT_FALSE(find.PrevEnabled());

  find.Next();  // from chapter 0: the first hit is in chapter 1
  EXPECT_FALSE(win.panel);
  EXPECT_EQ(win.moves.size(), 1u);  // it covers no hit: it stays
  EXPECT_EQ(win.statuses, (std::vector<std::u16string>{u"", u"C0", u"C1", u"1 of 1"}));
  EXPECT_EQ(frame.Chapter(), 1);
  EXPECT_EQ(MarkedAtCurrentHit(), "\x1F\x01Heart\x01");
  const CSearchHit first = *frame.CurrentSearch()->GetHit(0);
  EXPECT_EQ(first.titleName, "Book");
  EXPECT_EQ(first.chapterName, "C1");
  EXPECT_EQ(first.chapter, 1);
  EXPECT_EQ(first.titleIndex, frame.TitleIndex());
  EXPECT_FALSE(find.PrevEnabled());

  find.Next();  // the last hit so far: walks on into chapter 2
  EXPECT_EQ(find.Status(), u"2 of 3");
  EXPECT_EQ(frame.Chapter(), 2);
  EXPECT_EQ(MarkedAtCurrentHit(), "\x1F\x01HEART\x01");
  EXPECT_TRUE(find.PrevEnabled());

  find.Next();  // a hit already found: no new ones recorded
  EXPECT_EQ(find.Status(), u"3 of 3");
  EXPECT_EQ(MarkedAtCurrentHit(), "\x1F\x01heart\x01");

  find.Next();  // nothing after the last hit: back to it
  ASSERT_EQ(ui.shown.size(), 1u);
  EXPECT_EQ(ui.shown[0].text, "Search text not found");
  EXPECT_EQ(ui.shown[0].flags, platform::kMbOk);
  EXPECT_EQ(find.Status(), u"3 of 3");
  EXPECT_EQ(frame.Chapter(), 2);
  EXPECT_EQ(MarkedAtCurrentHit(), "\x1F\x01heart\x01");
  EXPECT_FALSE(win.destroyed);

  find.Prev();
  find.Prev();
  EXPECT_EQ(find.Status(), u"1 of 3");
  EXPECT_EQ(frame.Chapter(), 1);
  EXPECT_EQ(MarkedAtCurrentHit(), "\x1F\x01Heart\x01");
  EXPECT_FALSE(find.PrevEnabled());

  win.model->Close();  // the highlighting goes, the reader stays on the hit
  EXPECT_TRUE(win.destroyed);
  EXPECT_EQ(frame.CurrentSearch(), nullptr);
  EXPECT_EQ(frame.Chapter(), 1);
  EXPECT_EQ(ShownText().find('\x1F'), std::string::npos);
  EXPECT_NE(ShownText().find("a Heart here"), std::string::npos);
}

TEST_F(FindTextTest, PlacesKeptWhileHitsAreMarkedAreThoseOfTheUnmarkedText) {
  std::string text;
  for (int i = 0; i < 40; ++i) text += "heart of the matter number " + std::to_string(i) + " ";
  AddBook({text});
  win.frameRect = {300, 40, 540, 340};  // the frame away from the screen's corner
  FindTextModel& find = OpenWindow(win, u"heart");
  for (int i = 0; i < 12; ++i) find.Next();
  EXPECT_EQ(win.moves.front(), (platform::Rect{324, 120, 524, 220}));  // at the frame's top right
  const FramePlace marked = frame.GetCurrentPlace();
  ASSERT_GT(marked.offset, 0);
  // The bookmark's offset leads to the same line of the unmarked text.
  const std::string lineStart = ShownText().substr(static_cast<size_t>(frame.View().Chapter()->layout.lines[
      static_cast<size_t>(frame.View().TopLine())].start), 12);
  const auto search = frame.CurrentSearch();
  const long hit = search->UnmarkedPosition(search->Current());
  win.model->Close();
  // Closing keeps the hit's line at the top.
  EXPECT_EQ(ShownText().substr(static_cast<size_t>(hit), 5), "heart");
  EXPECT_LE(frame.View().GetTopOffset(), hit);
  EXPECT_EQ(frame.View().Chapter()->layout.lines[static_cast<size_t>(frame.View().TopLine()) + 1].start > hit, true);
  const std::string unmarked = ShownText().substr(static_cast<size_t>(marked.offset), 12);
  std::string withoutCodes;
  for (char c : lineStart)
    if (c != '\x1F' && c != '\x01') withoutCodes += c;
  EXPECT_EQ(unmarked.substr(0, withoutCodes.size()), withoutCodes);
}

TEST_F(FindTextTest, RangeChoosesTheStartChapter) {
  struct Case {
    FindRange range;
    bool found;
  };
  AddBook({"the key", "no", "no", "no"});
  for (const Case c : {Case{FindRange::kFromCurrentChapter, false}, Case{FindRange::kFromStartOfBook, true}}) {
    SCOPED_TRACE(static_cast<int>(c.range));
    ui.shown.clear();
    FakeFindWindow w;
    ASSERT_TRUE(frame.GoToPlace(u"Book", u"C2", 2, 0));
    FindTextModel& find = OpenWindow(w, u"KEY");
    find.SetRange(c.range);
    find.Next();
    if (c.found) {
      EXPECT_EQ(frame.Chapter(), 0);
      EXPECT_EQ(find.Status(), u"1 of 1");
      EXPECT_TRUE(ui.shown.empty());
      w.model->Close();
    } else {
      // Not found anywhere: the stop icon, the window closes, the reader
      // is back on the chapter the search began at.
      ASSERT_EQ(ui.shown.size(), 1u);
      EXPECT_EQ(ui.shown[0].text, "Search text not found");
      EXPECT_EQ(ui.shown[0].flags, platform::kMbIconError);
      EXPECT_EQ(frame.Chapter(), 2);
      EXPECT_EQ(frame.View().ChapterIndex(), 2);
      EXPECT_EQ(w.statuses, (std::vector<std::u16string>{u"", u"C2", u"C3"}));
    }
    EXPECT_TRUE(w.destroyed);
    EXPECT_EQ(frame.CurrentSearch(), nullptr);
  }
}

TEST_F(FindTextTest, EditingTheTextAfterTheFirstNextContinuesTheOldSearch) {
  AddBook({"ab aab", "zz ab"});
  FindTextModel& find = OpenWindow(win, u"ab");
  find.Next();
  find.Next();
  EXPECT_EQ(find.Status(), u"2 of 2");
  EXPECT_TRUE(find.PrevEnabled());
  find.SetText(u"zz");
  EXPECT_FALSE(find.PrevEnabled());
  find.Next();
  EXPECT_EQ(frame.CurrentSearch()->SearchText(), u"ab");
  EXPECT_EQ(find.Status(), u"3 of 3");
  EXPECT_EQ(frame.Chapter(), 1);
  EXPECT_EQ(MarkedAtCurrentHit(), "\x1F\x01" "ab\x01");
  find.SetText(u"");
  EXPECT_FALSE(find.NextEnabled());
}

TEST_F(FindTextTest, ClosingDuringTheWalkStopsItAfterTheChapter) {
  // (Nothing was found when the walk stopped: the walking Next still tells
  // so before it closes the window.)
  AddBook({"a", "b", "c", "d"});
  FindTextModel& find = OpenWindow(win, u"zebra");
  win.duringPump = [&] {
    win.model->Next();  // pressed again while walking: ignored
    win.model->Close();
    EXPECT_FALSE(win.destroyed);  // the walking Next closes the window
    EXPECT_TRUE(find.Stopping());
  };
  find.Next();
  EXPECT_TRUE(win.destroyed);
  EXPECT_EQ(win.statuses, (std::vector<std::u16string>{u"", u"C0"}));
  EXPECT_EQ(frame.CurrentSearch(), nullptr);
  EXPECT_EQ(frame.Chapter(), 0);
}

TEST_F(FindTextTest, AnotherWindowEndingTheSearchDuringAWalkStopsIt) {
  AddBook({"one hit", "b", "c", "d"});
  FakeFindWindow other;
  OpenWindow(other, u"hit");
  FindTextModel& find = OpenWindow(win, u"hit");
  find.Next();
  EXPECT_EQ(find.Status(), u"1 of 1");
  int pumps = 0;
  win.duringPump = [&] {
    ++pumps;
    if (other.model != nullptr) other.model->Close();
  };
  find.Next();  // walks on from chapter 1; the other window drops the hits
  EXPECT_EQ(pumps, 1);
  EXPECT_TRUE(other.destroyed);
  EXPECT_TRUE(win.destroyed);
  EXPECT_EQ(frame.CurrentSearch(), nullptr);
}

TEST_F(FindTextTest, OpeningAnotherTitleEndsTheSearchAndNextSearchesThatTitle) {
  AddBook({"one heart", "two hearts"});
  maker::TitleDescription other = Chapters("Other", 2);
  other.chapters[1] = maker::ContentBuilder(4).Paragraph().Text("a heart elsewhere").Finish();
  AddTitle(other, "Other.pdb");
  FindTextModel& find = OpenWindow(win, u"heart");
  find.Next();
  find.Next();
  EXPECT_EQ(find.Status(), u"2 of 2");
  EXPECT_TRUE(find.PrevEnabled());

  OpenByName(u"Other");
  EXPECT_EQ(frame.CurrentSearch(), nullptr);  // the hits were the Book's
  // The window no longer counts the Book's hits, at once.
  EXPECT_EQ(find.Status(), u"");
  EXPECT_FALSE(find.PrevEnabled());
  EXPECT_EQ(win.statuses.back(), u"");
  find.Prev();  // nothing to go back to in this title
  EXPECT_FALSE(find.PrevEnabled());
  EXPECT_EQ(frame.View().TitleName(), u"Other");
  find.Next();
  EXPECT_TRUE(ui.shown.empty());
  EXPECT_EQ(find.Status(), u"1 of 1");
  EXPECT_EQ(frame.Chapter(), 1);
  EXPECT_EQ(frame.CurrentSearch()->GetHit(0)->titleIndex, frame.TitleIndex());
  EXPECT_EQ(MarkedAtCurrentHit(), "\x1F\x01heart\x01");
}

TEST_F(FindTextTest, ASearchWithoutHitsReturnsToTheChapterAndPlaceItBeganAt) {
  // Chapter 1 is long enough to be read from a later line.
  std::string lines;
  for (int i = 0; i < 40; ++i) lines += "line " + std::to_string(i) + " of the chapter and more words here. ";
  AddBook({"first", lines, "third", "fourth"});
  dialogs.navigatorAnswers.push_back({true, u"", 1, u""});
  frame.NavigatorCommand();
  frame.View().SetTopLine(5);
  const long place = frame.View().GetTopOffset();
  ASSERT_GT(place, 0);
  const size_t history = frame.View().PositionCount();
  FindTextModel& find = OpenWindow(win, u"zzqx");
  find.Next();
  ASSERT_EQ(ui.shown.size(), 1u);
  EXPECT_EQ(ui.shown[0].text, "Search text not found");
  EXPECT_TRUE(win.destroyed);
  EXPECT_EQ(frame.Chapter(), 1);
  EXPECT_EQ(frame.View().ChapterIndex(), 1);
  EXPECT_EQ(frame.View().GetTopOffset(), place);
  EXPECT_EQ(frame.View().PositionCount(), history);  // no jump, nothing to go back to
}

TEST_F(FindTextTest, TheFirstHitIsAJumpThatAltLeftUndoes) {
  AddBook({"nothing here", "a heart", "another heart"});
  const CPositionRec start = frame.View().CurrentPosition();
  FindTextModel& find = OpenWindow(win, u"heart");
  find.Next();
  find.Next();  // stepping on within the search is no further jump
  ASSERT_EQ(frame.View().PositionCount(), 1u);
  EXPECT_EQ(frame.View().History().Records().back(), start);
  win.model->Close();
  EXPECT_TRUE(RunFrameCommand(frame, kCmdGotoLastPosition));
  EXPECT_EQ(frame.Chapter(), 0);
  EXPECT_EQ(frame.View().PositionCount(), 0u);
}

TEST_F(FindTextTest, TheWindowMovesOffTheLineOfTheHitItShows) {
  // 30 one-line paragraphs, the hit on the last: the view (21 lines) shows
  // it on its last line, screen y 326-340 (the view's client is at y 26).
  std::string last;
  maker::TitleDescription d;
  d.name = "Book";
  maker::ContentBuilder b(4);
  for (int i = 0; i < 29; ++i) b.Paragraph().Text("p" + std::to_string(i));
  b.Paragraph().Text("the needle");
  d.chapters.push_back(b.Finish());
  d.contents = {maker::ContentsNode::Section("Book", {maker::ContentsNode::Chapter(0, "C0")})};
  AddTitle(d, "Book.pdb");
  OpenByName(u"Book");
  struct Case {
    platform::Rect window, screen, expected;
  };
  const Case cases[] = {
      {{20, 300, 220, 400}, {0, 0, 1024, 768}, {20, 344, 220, 444}},  // room below
      {{20, 300, 220, 400}, {0, 0, 1024, 420}, {20, 222, 220, 322}},  // none below: above
      {{20, 100, 220, 200}, {0, 0, 1024, 768}, {20, 100, 220, 200}},  // off the line: stays
  };
  for (const Case& c : cases) {
    FakeFindWindow w;
    w.screenRect = c.screen;
    FindTextModel& find = OpenWindow(w, u"needle");
    w.rect = c.window;
    find.Next();
    ASSERT_EQ(frame.View().LineBandOnScreen(static_cast<long>(frame.CurrentSearch()->GetHit(0)->position)),
              (platform::Rect{0, 326, 240, 340}));
    EXPECT_EQ(w.rect, c.expected);
    find.Close();
  }
}

TEST_F(FindTextTest, HitsAreDrawnOnABandTheCurrentOneStrongerAndInThePlainFont) {
  AddBook({"a heart and a heart"});
  FindTextModel& find = OpenWindow(win, u"heart");
  find.Next();
  find.Next();  // the second hit is current
  EXPECT_EQ(find.Status(), u"2 of 2");
  platform::FixedMetricsDC dc;
  frame.View().PaintPage(dc);
  std::vector<platform::DrawCall> hits, others;
  for (const platform::DrawCall& c : dc.Calls()) {
    if (c.kind != platform::DrawCall::Kind::kText || c.rect.top < 20) continue;
    (c.text == u"heart" ? hits : others).push_back(c);
  }
  ASSERT_EQ(hits.size(), 2u);
  EXPECT_EQ(hits[0].bkColour, render::kHitColour);
  EXPECT_EQ(hits[1].bkColour, render::kCurrentHitColour);
  EXPECT_EQ(hits[1].colour, platform::kWhite);
  EXPECT_LT(hits[0].rect.left, hits[1].rect.left);
  ASSERT_FALSE(others.empty());
  for (const platform::DrawCall& c : others) EXPECT_EQ(c.bkColour, platform::kWhite) << platform::Utf16ToUtf8(c.text);
  // Not like a link: the hits keep the text's font, and the line its width.
  for (const platform::DrawCall& c : hits) {
    EXPECT_FALSE(c.font.underline);
    EXPECT_EQ(c.font.weight, others[0].font.weight);
  }
  EXPECT_EQ(frame.View().Chapter()->layout.lines[0].width,
            static_cast<uint16_t>(dc.GetTextExtent(u"a heart and a heart").cx));
}

TEST_F(FindTextTest, TheFindCommandHandsANewWindowToTheDialogs) {
  AddBook({"x"});
  EXPECT_TRUE(RunFrameCommand(frame, kCmdFind));
  EXPECT_EQ(dialogs.log.back(), "find");
  EXPECT_EQ(frame.CurrentSearch(), nullptr);
}

}  // namespace
}  // namespace quorvel::testing
