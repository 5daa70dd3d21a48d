// The reader page as a screen reader sees it through Qt's accessibility
// interface: the lines shown as text with their line boundaries, the
// chapter's name, the links on the page as children whose press follows
// them, the current search hit as the selection, a text update when the
// page changes (and none when it does not), and the empty page's text.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QTemporaryDir>
#include <QTest>
#include <fstream>
#include <memory>
#include <vector>

#include "apps/reader/reader_main_window.h"
#include "maker/content_builder.h"
#include "maker/title_writer.h"
#include "platform/device_folder.h"
#include "tests/reader_qt/navigator_closer.h"
#include "view/qt/reader_view_accessible.h"

namespace quorvel {
using namespace quorvel::reader;
namespace {

// The text updates a screen reader would be sent while a recorder lives
// (the offscreen platform has no screen reader bridge to send them to).
class UpdateRecorder {
 public:
  // The texts are copied out of the event, which is not kept. The object is there to be compared.
  struct Update {
    QObject* object;
    QString removed, inserted;
  };
  // The pointer is set before listening starts and cleared after it stops, so an event finds a
  // live recorder. There is one listener and one pointer, so two recorders must not live at the
  // same time.
  UpdateRecorder() {
    recorder_ = this;
    ListenToPageAnnouncements(&Record);
  }
  ~UpdateRecorder() {
    ListenToPageAnnouncements(nullptr);
    recorder_ = nullptr;
  }
  std::vector<Update> updates;

 private:
  // The listener is a plain function without an object, so it reaches the recorder through the
  // static pointer. The type is checked before the cast, which is valid for text updates alone.
  static void Record(QAccessibleEvent* event) {
    if (recorder_ == nullptr || event->type() != QAccessible::TextUpdated) return;
    auto* update = static_cast<QAccessibleTextUpdateEvent*>(event);
    recorder_->updates.push_back({event->object(), update->textRemoved(), update->textInserted()});
  }
  static inline UpdateRecorder* recorder_ = nullptr;
};

// Each test gets a fresh device with one title, and the window starts without a title open. Tests
// that need one call Open; the last test leaves it out to see the empty page.
class ReaderViewAccessibleTest : public ::testing::Test {
 protected:
  ReaderViewAccessibleTest() {
    const std::string root = device.path().toStdString();
    platform::DeviceFolder::Open(root);
    maker::TitleDescription atlas;
    atlas.name = "Atlas";
    atlas.contents = {maker::ContentsNode::Section(
        "Atlas", {maker::ContentsNode::Chapter(0, "First Sea"), maker::ContentsNode::Chapter(1, "Second")})};
    maker::ContentBuilder first(4);
    // The first line reads "Sail On to Second or the web": the spaces around the links come from
    // the plain text. The first link takes offsets 5 to 17, the second 21 to 28.
    first.Paragraph().Text("Sail ").Link({.text = "On to Second", .chapter = "2", .kind = 2}).Text(" or ");
    first.Link({.text = "the web", .title = "https://example.org/atlas", .kind = 3});
    for (int i = 1; i < 80; ++i) first.Paragraph().Text("Alpha paragraph " + std::to_string(i));
    first.Paragraph().Link({.text = "Far link", .chapter = "2", .kind = 2});
    atlas.chapters.push_back(first.Finish());
    atlas.chapters.push_back(maker::ContentBuilder(4).Paragraph().Text("Beta text").Finish());
    const maker::Bytes bytes = maker::WriteTitle(atlas).file;
    std::ofstream(root + "/files/My Documents/Atlas.pdb", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    services = std::make_unique<ReaderServices>(root);
    window = std::make_unique<ReaderMainWindow>(*services);
    window->show();
    // EXPECT and not ASSERT, which returns from the function and cannot be used in a constructor.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  }

  // Naming the file opens it without the Open Title list. Pending events are run so that the page
  // has settled before its text is asked for.
  void Open() {
    ASSERT_TRUE(window->Frame().ChooseAndOpenTitle("Atlas.pdb"));
    QCoreApplication::processEvents();
    ASSERT_TRUE(View().HasChapter());
  }
  CReaderView& View() { return window->Frame().View(); }
  QWidget* Client() { return window->ViewWidget().ClientArea(); }
  // Asked for anew at each call. Qt's accessibility cache owns the interface, so it must not be
  // deleted here.
  QAccessibleInterface* Page() { return QAccessible::queryAccessibleInterface(Client()); }
  QAccessibleTextInterface* Text() {
    QAccessibleInterface* page = Page();
    return page != nullptr ? page->textInterface() : nullptr;
  }
  // The end offset is exclusive, so the character count as the end gives the whole text.
  QString AllText() { return Text()->text(0, Text()->characterCount()); }

  QTemporaryDir device;
  testing::NavigatorCloser navigator;
  std::unique_ptr<ReaderServices> services;
  std::unique_ptr<ReaderMainWindow> window;
};

TEST_F(ReaderViewAccessibleTest, ThePageReadsAsTheLinesShownWithTheChaptersName) {
  Open();
  QAccessibleInterface* page = Page();
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->role(), QAccessible::Document);
  EXPECT_EQ(page->text(QAccessible::Name), "First Sea");
  EXPECT_EQ(page->text(QAccessible::Description), "Atlas");
  EXPECT_TRUE(page->state().readOnly);
  QAccessibleTextInterface* text = Text();
  ASSERT_NE(text, nullptr);
  const QString all = AllText();
  // Exactly the lines that fit whole on the page, one paragraph a line.
  const int lines = View().LinesPerPage();
  // The check of the text's start covers three lines with their breaks, which needs a fourth line
  // after them.
  ASSERT_GT(lines, 3);
  EXPECT_TRUE(all.startsWith("Sail On to Second or the web\nAlpha paragraph 1\nAlpha paragraph 2\n")) << all.toStdString();
  // There is no break after the last line. On a page of 12 lines the text ends with "Alpha
  // paragraph 11" and holds 11 breaks.
  EXPECT_TRUE(all.endsWith("\nAlpha paragraph " + QString::number(lines - 1))) << all.toStdString();
  EXPECT_EQ(all.count('\n'), lines - 1);
  EXPECT_FALSE(all.contains("Far link"));
  EXPECT_EQ(text->cursorPosition(), 0);  // the reading place: the page's top
  EXPECT_EQ(text->selectionCount(), 0);

  // Line boundaries are the page's lines; words come from the text.
  const int second = all.indexOf("Alpha paragraph 1");
  struct Case {
    const char* what;
    int offset;
    // The three boundary questions share one signature, so a member pointer lets one loop ask them
    // all.
    QString (QAccessibleTextInterface::*ask)(int, QAccessible::TextBoundaryType, int*, int*) const;
    QAccessible::TextBoundaryType boundary;
    QString expected;
  };
  // The first line is 28 characters and a break, so second is 29. Adding 3 stays on that line, and
  // adding 7 lands on the second letter of "paragraph", which starts 6 characters in. A line's
  // text includes its break.
  const Case cases[] = {
      {"line at the second line's start", second, &QAccessibleTextInterface::textAtOffset, QAccessible::LineBoundary,
       "Alpha paragraph 1\n"},
      {"line after it", second + 3, &QAccessibleTextInterface::textAfterOffset, QAccessible::LineBoundary,
       "Alpha paragraph 2\n"},
      {"line before it", second + 3, &QAccessibleTextInterface::textBeforeOffset, QAccessible::LineBoundary,
       "Sail On to Second or the web\n"},
      {"no line before the first", 2, &QAccessibleTextInterface::textBeforeOffset, QAccessible::LineBoundary, ""},
      {"word inside a line", second + 7, &QAccessibleTextInterface::textAtOffset, QAccessible::WordBoundary,
       "paragraph"},
  };
  for (const Case& c : cases) {
    // Starting at -2, which is no valid offset, shows up a method that returns text but leaves the
    // range unset.
    int start = -2, end = -2;
    const QString got = (text->*c.ask)(c.offset, c.boundary, &start, &end);
    EXPECT_EQ(got, c.expected) << c.what;
    // The reported range must cut out the same text that was returned. It is not checked where no
    // line was found.
    if (!c.expected.isEmpty()) EXPECT_EQ(text->text(start, end), got) << c.what;
  }

  // A character's rectangle is its line's band, on the page, below the one before.
  const QRect top = text->characterRect(0), next = text->characterRect(second);
  // characterRect answers in screen coordinates, so the client area is mapped to the screen before
  // the two are compared.
  const QRect client(Client()->mapToGlobal(QPoint(0, 0)), Client()->size());
  EXPECT_TRUE(client.contains(top)) << top.y();
  EXPECT_GT(next.top(), top.top());
  // The way back: the middle of a character's rectangle must lead to that character's offset.
  EXPECT_EQ(text->offsetAtPoint(next.center()), second);
}

TEST_F(ReaderViewAccessibleTest, LinksOnThePageAreChildrenAndAPressFollowsThem) {
  Open();
  QAccessibleInterface* page = Page();
  ASSERT_NE(page, nullptr);
  ASSERT_EQ(page->childCount(), 2);  // "Far link" is below the page
  QAccessibleInterface* chapterLink = page->child(0);
  QAccessibleInterface* webLink = page->child(1);
  ASSERT_NE(chapterLink, nullptr);
  ASSERT_NE(webLink, nullptr);
  EXPECT_EQ(chapterLink->role(), QAccessible::Link);
  EXPECT_EQ(chapterLink->text(QAccessible::Name), "On to Second");
  EXPECT_EQ(webLink->text(QAccessible::Name), "the web");
  EXPECT_EQ(chapterLink->parent(), page);
  EXPECT_EQ(page->indexOfChild(webLink), 1);
  ASSERT_NE(webLink->hyperlinkInterface(), nullptr);
  EXPECT_EQ(webLink->hyperlinkInterface()->anchorTarget(), "https://example.org/atlas");
  QAccessibleHyperlinkInterface* hyper = chapterLink->hyperlinkInterface();
  ASSERT_NE(hyper, nullptr);
  // The link's indexes are offsets into the page's text, with the end exclusive.
  EXPECT_EQ(Text()->text(hyper->startIndex(), hyper->endIndex()), "On to Second");
  // The link sits on the first line.
  EXPECT_EQ(chapterLink->rect().top(), Text()->characterRect(0).top());
  EXPECT_EQ(page->childAt(chapterLink->rect().center().x(), chapterLink->rect().center().y()) != nullptr, true);

  QAccessibleActionInterface* action = chapterLink->actionInterface();
  ASSERT_NE(action, nullptr);
  ASSERT_TRUE(action->actionNames().contains(QAccessibleActionInterface::pressAction()));
  action->doAction(QAccessibleActionInterface::pressAction());
  QCoreApplication::processEvents();
  // From here the page is asked anew: the link interfaces fetched above belong to the chapter just
  // left. The second chapter has no links, so no children remain.
  EXPECT_EQ(window->Frame().Chapter(), 1);
  EXPECT_EQ(AllText(), "Beta text");
  EXPECT_EQ(Page()->text(QAccessible::Name), "Second");
  EXPECT_EQ(Page()->childCount(), 0);
  // The jump can be undone, as after a tap on the link.
  EXPECT_EQ(View().PositionCount(), 1u);
}

TEST_F(ReaderViewAccessibleTest, PagingChangesTheTextAndAScreenReaderIsToldOnce) {
  Open();
  const QString before = AllText();
  // Made after Open, so the update caused by opening the title is not counted.
  UpdateRecorder recorder;
  QAccessibleActionInterface* actions = Page()->actionInterface();
  ASSERT_NE(actions, nullptr);
  ASSERT_TRUE(actions->actionNames().contains(QAccessibleActionInterface::nextPageAction()));
  actions->doAction(QAccessibleActionInterface::nextPageAction());
  QCoreApplication::processEvents();
  const QString after = AllText();
  EXPECT_NE(after, before);
  // The top line's number is also its paragraph's number. The break at the end keeps "Alpha
  // paragraph 1" from matching a page that starts with paragraph 11.
  EXPECT_TRUE(after.startsWith("Alpha paragraph " + QString::number(View().TopLine()) + "\n"));
  // ASSERT, because the lines below index into the list.
  ASSERT_EQ(recorder.updates.size(), 1u);
  EXPECT_EQ(recorder.updates[0].object, Client());
  EXPECT_EQ(recorder.updates[0].removed, before);
  EXPECT_EQ(recorder.updates[0].inserted, after);

  // A repaint that changes nothing says nothing; a key that pages does.
  window->ViewWidget().Invalidate();
  QCoreApplication::processEvents();
  EXPECT_EQ(recorder.updates.size(), 1u);
  QTest::keyClick(Client(), Qt::Key_PageUp);
  QCoreApplication::processEvents();
  ASSERT_EQ(recorder.updates.size(), 2u);
  // One page up from the second page is the top again, so the text put in equals the one first
  // read.
  EXPECT_EQ(recorder.updates[1].inserted, before);
  EXPECT_EQ(AllText(), before);
}

TEST_F(ReaderViewAccessibleTest, TheCurrentSearchHitIsTheCaretAndTheSelection) {
  Open();
  // The search is started first and the chapter then loaded again, so that the loaded text carries
  // the hits. The results are held here because the hit's position is read from them below.
  std::shared_ptr<CSearchResults> search = window->Frame().StartSearch(u"paragraph 3");
  ASSERT_TRUE(View().LoadChapter(window->Frame().TitleIndex(), 0, u"Atlas", u"First Sea", true, true));
  ASSERT_GT(search->Count(), 0);
  // Hit 0 is in paragraph 3; paragraphs 30 to 39 match too but come later. Showing it brings its
  // line to the top of the page.
  View().ShowHit(search->GetHit(0)->position);
  QCoreApplication::processEvents();
  QAccessibleTextInterface* text = Text();
  ASSERT_EQ(text->selectionCount(), 1);
  int start = -1, end = -1;
  // These are offsets into the shown text. With "Alpha paragraph 3" as the top line, the selection
  // runs from 6 to 17 and the caret stands at 6.
  text->selection(0, &start, &end);
  EXPECT_EQ(text->text(start, end), "paragraph 3");
  EXPECT_EQ(text->cursorPosition(), start);
  // The marking codes are not text.
  EXPECT_TRUE(AllText().startsWith("Alpha paragraph 3\n")) << AllText().toStdString();
}

TEST_F(ReaderViewAccessibleTest, WithoutATitleThePageSaysWhatTheEmptyPageShows) {
  QAccessibleTextInterface* text = Text();
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(AllText(), window->ViewWidget().EmptyText());
  // Keeps the comparison above from passing with two empty texts.
  EXPECT_FALSE(AllText().isEmpty());
  EXPECT_EQ(Page()->childCount(), 0);
  EXPECT_FALSE(Page()->actionInterface()->actionNames().contains(QAccessibleActionInterface::nextPageAction()));
}

}  // namespace
}  // namespace quorvel
