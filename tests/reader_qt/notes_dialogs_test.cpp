// The notes dialogs and the Find Text window in the reader on a temporary
// device, driven as a user would: an annotation added at a chosen line,
// edited from its marker and deleted, its preview in the page's look; a bookmark in a new category, listed,
// followed and left Unfiled when its category goes; a favourite added; a
// word found forwards and backwards.
#include <gtest/gtest.h>

#include <algorithm>

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <fstream>
#include <functional>
#include <memory>

#include "apps/reader/reader_main_window.h"
#include "maker/content_builder.h"
#include "maker/title_writer.h"
#include "notes/annotation_rec.h"
#include "notes/bookmark_rec.h"
#include "platform/qt/qt_device_context.h"
#include "view/qt/annotation_chapter.h"
#include "view/qt/find_text_dlg.h"
#include "platform/device_folder.h"
#include "tests/reader_qt/navigator_closer.h"
#include "tests/reader_qt/modal_script.h"
#include "view/reader/frame_commands.h"
#include "view/reader/reading_settings.h"
#include "view/render/layout.h"

namespace quorvel {
using namespace quorvel::reader;
namespace {

using maker::ContentBuilder;
using maker::ContentsNode;
using testing::ModalScript;
using testing::WhenShown;

// Finds a widget by its object name anywhere below parent. A missing one is reported with the name
// looked for; the check is EXPECT because gtest's ASSERT macros can be used only in functions that
// return void.
template <typename W>
W* Child(QWidget& parent, const char* name) {
  W* w = parent.findChild<W*>(name);
  EXPECT_NE(w, nullptr) << name;
  return w;
}

// Builds a script that presses Yes in a message box. It comes back as a pointer so that a test can
// create it inside another dialog's callback, keep it in a variable outside, and ask Ran() once
// everything has closed.
std::unique_ptr<ModalScript<QMessageBox>> AnswerYes() {
  return std::make_unique<ModalScript<QMessageBox>>([](QMessageBox& box) { box.button(QMessageBox::Yes)->click(); });
}

class NotesDialogsTest : public ::testing::Test {
 protected:
  NotesDialogsTest() {
    const std::string root = device.path().toStdString();
    // Has to come before the title is written: std::ofstream creates no folders, so files/My
    // Documents must already be there.
    platform::DeviceFolder::Open(root);
    maker::TitleDescription atlas;
    atlas.name = "Atlas";
    atlas.contents = {ContentsNode::Section("Atlas", {ContentsNode::Chapter(0, "Rivers"), ContentsNode::Chapter(1, "Hills")})};
    // Chapter 0 holds 30 paragraphs, numbered 0 to 29, each with one "River". The Find test relies
    // on this: its status reads "1 of 30", although chapter 1 has the word as well, so changing
    // this count means changing that test.
    ContentBuilder first(4);
    for (int i = 0; i < 30; ++i) first.Paragraph().Text("River paragraph " + std::to_string(i));
    atlas.chapters.push_back(first.Finish());
    atlas.chapters.push_back(ContentBuilder(4).Paragraph().Text("A river in the hills").Finish());
    const maker::Bytes bytes = maker::WriteTitle(atlas).file;
    // The stream is a temporary, destroyed at the end of this statement, so the file is flushed
    // and closed before the services and the window look for it.
    std::ofstream(root + "/files/My Documents/Atlas.pdb", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    services = std::make_unique<ReaderServices>(root);
    window = std::make_unique<ReaderMainWindow>(*services);
    window->show();
    // The checks in this constructor are EXPECT because gtest's ASSERT macros do not compile in a
    // constructor.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    EXPECT_TRUE(window->Frame().ChooseAndOpenTitle("Atlas.pdb"));
  }
  CMainFrame& frame() { return window->Frame(); }
  NotesContext& notes() { return services->notes; }
  // Runs a command through its menu action. The command states are refreshed first because a
  // disabled QAction ignores trigger(). For a command with a modal dialog this returns only after
  // the dialog has closed, so the script that drives the dialog has to exist before the call.
  void Trigger(int command) {
    window->UpdateCommands();
    window->Action(command)->trigger();
  }
  // Reads the annotations back from the database, so the tests check what was stored and not what
  // a dialog shows. One record serves as the cursor and is copied at each step; with no records
  // SeekFirst() fails and the result is empty.
  std::vector<CAnnotationRec> Annotations() {
    std::vector<CAnnotationRec> out;
    EXPECT_TRUE(CAnnotationRec::OpenDb(notes()));
    CAnnotationRec rec(notes());
    for (bool ok = rec.SeekFirst(); ok; ok = rec.SeekNext()) out.push_back(rec);
    CAnnotationRec::CloseDb(notes());
    return out;
  }
  // The same walk over the bookmarks. Each call opens the database, reads it anew and closes it,
  // so repeated calls in one test see the latest state.
  std::vector<CBookmarkRec> Bookmarks() {
    std::vector<CBookmarkRec> out;
    EXPECT_TRUE(CBookmarkRec::OpenDb(notes()));
    CBookmarkRec rec(notes());
    for (bool ok = rec.SeekFirst(); ok; ok = rec.SeekNext()) out.push_back(rec);
    CBookmarkRec::CloseDb(notes());
    return out;
  }

  // Members are destroyed in reverse order: the window first, then the services it was built on,
  // and last the temporary folder, which takes the device's files with it.
  QTemporaryDir device;
  testing::NavigatorCloser navigator;  // opening a title opens its first chapter
  std::unique_ptr<ReaderServices> services;
  std::unique_ptr<ReaderMainWindow> window;
};

TEST_F(NotesDialogsTest, AnAnnotationIsAddedAtTheChosenLineEditedFromItsMarkerAndDeleted) {
  const CReaderView& view = frame().View();
  WhenShown add("Annotation Properties", [&](QDialog& d) {
    // A new annotation offers a bookmark along with it and has nothing to delete; opened again
    // from its marker, the dialog no longer offers the bookmark.
    EXPECT_TRUE(Child<QCheckBox>(d, "addBookmark")->isVisible());
    EXPECT_FALSE(Child<QPushButton>(d, "delete")->isVisible());
    Child<QPlainTextEdit>(d, "note")->setPlainText("See the delta");
    Child<QPushButton>(d, "down")->click();
    Child<QPushButton>(d, "down")->click();
    Child<QPushButton>(d, "up")->click();
    Child<QPushButton>(d, "ok")->click();
  });
  Trigger(kCmdAddAnnotation);
  ASSERT_TRUE(add.Ran());
  std::vector<CAnnotationRec> notes = Annotations();
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0].text, u"See the delta");
  EXPECT_EQ(notes[0].titleName, u"Atlas");
  // One line down from the top: the start of the second line.
  EXPECT_EQ(notes[0].position, view.Chapter()->layout.lines[1].start - 0);
  ASSERT_EQ(view.Chapter()->markerOffsets.size(), 1u);  // the marker is shown
  // The marker is a character of the chapter's text, so it moves everything after it along by one;
  // the position check after the edit allows for that.
  EXPECT_EQ(view.Chapter()->TextView()[view.Chapter()->markerOffsets[0]], '\x07');

  // Tapping the marker opens it; the note changes and moves to line 3.
  WhenShown edit("Annotation Properties", [&](QDialog& d) {
    EXPECT_EQ(Child<QPlainTextEdit>(d, "note")->toPlainText(), "See the delta");
    EXPECT_FALSE(Child<QCheckBox>(d, "addBookmark")->isVisible());
    Child<QPlainTextEdit>(d, "note")->setPlainText("See the sea");
    Child<QPushButton>(d, "down")->click();
    Child<QPushButton>(d, "down")->click();
    Child<QPushButton>(d, "ok")->click();
  });
  EXPECT_TRUE(frame().OpenAnnotation(notes[0].oid, view.TextRect().Width()));
  ASSERT_TRUE(edit.Ran());
  notes = Annotations();
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0].text, u"See the sea");
  // Its own marker lay before the new line: discounted once.
  EXPECT_EQ(notes[0].position, static_cast<int32_t>(view.Chapter()->layout.lines[3].start) - 1);

  // Declared outside the callback because the script is made while the dialog is open but asked
  // for its result after the dialog has gone.
  std::unique_ptr<ModalScript<QMessageBox>> yes;
  WhenShown remove("Annotation Properties", [&](QDialog& d) {
    // Armed before the click: click() does not return until the confirmation box it opens has been
    // answered.
    yes = AnswerYes();
    Child<QPushButton>(d, "delete")->click();
  });
  EXPECT_TRUE(frame().OpenAnnotation(notes[0].oid, view.TextRect().Width()));
  // The pointer stays null if the dialog never appeared, so it is tested before Ran() is called on
  // it.
  ASSERT_TRUE(remove.Ran() && yes && yes->Ran());
  EXPECT_TRUE(Annotations().empty());
}

// The columns from the leftmost to the rightmost pixel of band that is not
// background, as (left, right); (-1, -1) when there is none.
std::pair<int, int> InkColumns(const QImage& image, const QRect& band, QRgb background) {
  // -1 stands for no ink seen yet. Only left needs the extra test for it, since every column is
  // greater than -1 and std::max copes with right by itself. Ink at column 7 and then at 3 gives
  // left 7, then 3, while right stays 7.
  int left = -1, right = -1;
  for (int y = band.top(); y <= band.bottom(); ++y) {
    for (int x = band.left(); x <= band.right(); ++x) {
      if (image.pixel(x, y) == background) continue;
      if (left < 0 || x < left) left = x;
      right = std::max(right, x);
    }
  }
  return {left, right};
}

// The Insert Where preview reads in the page's look: its lines are laid out
// and drawn in the page's face, size and colours, and a line painted leaves
// the pixels beside its glyphs alone, so no line covers the one above.
TEST_F(NotesDialogsTest, TheInsertWherePreviewReadsInThePagesLook) {
  // Applied before the theme is read and the page is grabbed, so that the page, the preview and
  // the expected colours all come from the same look.
  frame().ApplyReadingSettings(ReadingSettings::OfPreset(PresetKind::kComfortable, ThemeKind::kDark));
  QCoreApplication::processEvents();
  const Theme theme = frame().GetTypography().Look().theme;
  const QRgb background = qRgb(platform::RedOf(theme.background), platform::GreenOf(theme.background),
                               platform::BlueOf(theme.background));
  const CReaderView& view = frame().View();
  ASSERT_EQ(view.GetTopOffset(), 0);
  const platform::Rect text = view.TextRect();
  const int h = view.LineHeight();
  const QImage page = window->ViewWidget().ClientArea()->grab().toImage();
  const auto pageInk = InkColumns(page, QRect(text.left, text.top, text.Width(), h), background);
  ASSERT_GE(pageInk.first, 0);

  // Laid out for the page's own text width, so that the lines can break at the same words; another
  // width would make the first lines differ.
  LaidOutAnnotationChapter chapter(*frame().Title(), 0, frame().Lookup(), frame().Annotations(),
                                   frame().GetTypography(), text.Width());
  ASSERT_TRUE(chapter.IsLaidOut());
  EXPECT_EQ(chapter.LineHeight(), h);
  EXPECT_EQ(chapter.Background(), theme.background);
  const auto paintFirstLine = [&](const QColor& fill) {
    QImage image(chapter.Width() + 2, h, QImage::Format_RGB32);
    image.fill(fill);
    QPainter painter(&image);
    platform::QtDeviceContext dc(painter);
    chapter.PaintLine(dc, 0, 0);
    // The painter has to let go of the image before the image is returned.
    painter.end();
    return image;
  };
  // The first line of the page and of the preview: the same text as wide.
  const QImage line = paintFirstLine(QColor(background));
  const auto lineInk = InkColumns(line, line.rect(), background);
  ASSERT_GE(lineInk.first, 0);
  // Widths are compared, not columns, because the page's text starts at its margin and the
  // preview's elsewhere: ink from 12 to 90 matches ink from 4 to 82, both 78 apart.
  EXPECT_EQ(lineInk.second - lineInk.first, pageInk.second - pageInk.first);
  // On a band of another colour only the glyphs change.
  const QImage over = paintFirstLine(Qt::magenta);
  int kept = 0;
  for (int y = 0; y < over.height(); ++y)
    for (int x = 0; x < over.width(); ++x) kept += over.pixel(x, y) == qRgb(255, 0, 255);
  // Glyphs cover a small part of their band, so more than three quarters must still be magenta. A
  // line that filled its background first would leave next to none.
  EXPECT_GT(kept, over.width() * over.height() * 3 / 4);

  // The dialog's preview is on the page's background, framed in its text colour.
  WhenShown add("Annotation Properties", [&](QDialog& d) {
    const QImage preview = Child<QWidget>(d, "preview")->grab().toImage();
    EXPECT_EQ(preview.height(), 3 * h + 2);
    // Three pixels in from the right edge and three down from the top is inside the frame and
    // clear of it.
    EXPECT_EQ(preview.pixel(preview.width() - 3, 3), background);
    EXPECT_EQ(preview.pixel(0, 0),
              qRgb(platform::RedOf(theme.text), platform::GreenOf(theme.text), platform::BlueOf(theme.text)));
    Child<QPushButton>(d, "cancel")->click();
  });
  Trigger(kCmdAddAnnotation);
  ASSERT_TRUE(add.Ran());
}

TEST_F(NotesDialogsTest, ABookmarkInANewCategoryIsListedFollowedAndBecomesUnfiledWithItsCategoryGone) {
  WhenShown add("Add Bookmark", [&](QDialog& d) {
    EXPECT_EQ(Child<QLineEdit>(d, "description")->text(), "Rivers");  // the chapter's name
    Child<QLineEdit>(d, "description")->setText("Big rivers");
    Child<QPlainTextEdit>(d, "note")->setPlainText("worth a look");
    // Scripts nest as the dialogs do: this one is armed while Add Bookmark is open, before the
    // click on Edit that brings up the categories.
    WhenShown categories("Bookmark Categories", [&](QDialog& c) {
      Child<QLineEdit>(c, "name")->setText("Travel");
      Child<QPushButton>(c, "add")->click();
      Child<QPushButton>(c, "done")->click();
    });
    Child<QPushButton>(d, "edit")->click();
    EXPECT_TRUE(categories.Ran());
    // Travel is looked up only after the categories dialog has closed, as the category did not
    // exist before then.
    auto* category = Child<QComboBox>(d, "category");
    category->setCurrentIndex(category->findText("Travel"));
    Child<QPushButton>(d, "ok")->click();
  });
  Trigger(kCmdAddBookmark);
  ASSERT_TRUE(add.Ran());
  ASSERT_EQ(Bookmarks().size(), 1u);
  EXPECT_EQ(Bookmarks()[0].description, u"Big rivers");
  // Zero is the category of an Unfiled bookmark, as the end of this test shows, so any other value
  // means that the choice was stored.
  EXPECT_NE(Bookmarks()[0].category, 0);

  // Listed under its category, then followed from chapter 1.
  frame().NextChapterCommand();
  // The bookmark leads to chapter 0, so the reader must be elsewhere first; otherwise ending in
  // chapter 0 would prove nothing.
  ASSERT_EQ(frame().Chapter(), 1);
  WhenShown list("Bookmarks", [&](QDialog& d) {
    auto* categories = Child<QComboBox>(d, "categories");
    categories->setCurrentIndex(categories->findText("Travel"));
    auto* bookmarks = Child<QListWidget>(d, "bookmarks");
    ASSERT_EQ(bookmarks->count(), 1);
    // The description, and below it the title and chapter it leads to.
    const QStringList lines = bookmarks->item(0)->text().split('\n');
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0], "Big rivers");
    EXPECT_EQ(lines[1].trimmed(), QString::fromStdU16String(Bookmarks()[0].titleName + u" \u2014 " +
                                                            Bookmarks()[0].chapterName));
    // Go To has no target until a row is selected, so it is disabled while the list has just been
    // filled.
    EXPECT_FALSE(Child<QPushButton>(d, "goTo")->isEnabled());
    bookmarks->setCurrentRow(0);
    EXPECT_EQ(Child<QPlainTextEdit>(d, "note")->toPlainText(), "worth a look");
    Child<QPushButton>(d, "goTo")->click();
  });
  Trigger(kCmdBookmarks);
  ASSERT_TRUE(list.Ran());
  EXPECT_EQ(frame().Chapter(), 0);

  // The category goes; its bookmark stays, Unfiled.
  std::unique_ptr<ModalScript<QMessageBox>> reassign, confirm;
  WhenShown categories("Bookmark Categories", [&](QDialog& d) {
    auto* list = Child<QListWidget>(d, "list");
    ASSERT_EQ(list->count(), 1);
    list->setCurrentRow(0);
    // Two boxes come one after the other. The first one's script arms the second before it presses
    // Yes, since that answer is what brings the second box up.
    reassign = std::make_unique<ModalScript<QMessageBox>>([&](QMessageBox& box) {
      confirm = AnswerYes();
      box.button(QMessageBox::Yes)->click();
    });
    Child<QPushButton>(d, "delete")->click();
    // The click on Delete returns after both boxes are answered, so the list can be checked at
    // once.
    EXPECT_EQ(list->count(), 0);
    Child<QPushButton>(d, "done")->click();
  });
  Trigger(kCmdBookmarkCategories);
  ASSERT_TRUE(categories.Ran() && reassign->Ran() && confirm && confirm->Ran());
  ASSERT_EQ(Bookmarks().size(), 1u);
  EXPECT_EQ(Bookmarks()[0].category, 0);
}

TEST_F(NotesDialogsTest, AddToFavoritesWritesTheTitlesFavouritesFile) {
  std::unique_ptr<ModalScript<QMessageBox>> yes = AnswerYes();
  Trigger(kCmdAddToFavorites);
  ASSERT_TRUE(yes->Ran());
  // The title already open in the frame must know the new list, without being opened again.
  EXPECT_EQ(frame().Title()->GetListName(0), u"My Favorites");
  EXPECT_EQ(frame().Title()->GetListEntryCount(u"My Favorites"), 1);
}

TEST_F(NotesDialogsTest, FindStepsForwardsAndBackAndClosingKeepsTheHit) {
  Trigger(kCmdFind);
  // The Find window is not modal: Trigger() returns while it is still open, so no script is needed
  // and it is picked out of the visible top-level windows.
  CFindTextDlg* find = nullptr;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* f = dynamic_cast<CFindTextDlg*>(w); f != nullptr && f->isVisible()) find = f;
  ASSERT_NE(find, nullptr);
  auto* next = Child<QPushButton>(*find, "next");
  EXPECT_FALSE(next->isEnabled());
  // Typed in lower case, while the text has "River": the search ignores case.
  QTest::keyClicks(Child<QLineEdit>(*find, "text"), "river");
  // The first Next lands on hit 1; two more reach 3, and Previous goes back to 2.
  next->click();
  EXPECT_EQ(Child<QLabel>(*find, "status")->text(), "1 of 30");
  next->click();
  next->click();
  EXPECT_EQ(Child<QLabel>(*find, "status")->text(), "3 of 30");
  Child<QPushButton>(*find, "prev")->click();
  EXPECT_EQ(Child<QLabel>(*find, "status")->text(), "2 of 30");
  // Over the reader, wherever it stands, and off the line of the hit shown.
  const QRect frameRect = window->frameGeometry();
  EXPECT_TRUE(frameRect.intersects(find->frameGeometry()));
  // Taken while the window is open, because closing it ends the search and CurrentSearch() is then
  // null.
  const auto search = frame().CurrentSearch();
  const std::optional<platform::Rect> line =
      frame().View().LineBandOnScreen(static_cast<long>(search->GetHit(search->Current())->position));
  ASSERT_TRUE(line);
  EXPECT_FALSE(find->frameGeometry().intersects(QRect(line->left, line->top, line->Width(), line->Height())));
  find->close();
  // Lets the event loop run, so that work left pending by the close is done before the checks.
  QTest::qWait(20);
  EXPECT_EQ(frame().CurrentSearch(), nullptr);
  EXPECT_EQ(frame().View().Chapter()->TextView().find('\x1F'), std::string_view::npos);
  // Hit 2 is "River paragraph 1", as the paragraphs count from 0, and find() meets it before
  // paragraphs 10 to 19. The line is capped at RangeMax() because the view cannot scroll further
  // than that.
  EXPECT_EQ(frame().View().TopLine(),
            std::min(frame().View().RangeMax(),
                     LineOfOffset(*frame().View().Chapter(),
                                  static_cast<long>(frame().View().Chapter()->TextView().find("River paragraph 1")))));
}

TEST_F(NotesDialogsTest, FindOpensOverTheReaderAwayFromTheScreensCorner) {
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  // Puts the reader 10 pixels from the screen's right and bottom edges. A Find window placed at
  // the screen's top left would then miss the reader, and one placed without regard to the edges
  // could run off the screen.
  window->move(screen.right() - window->frameGeometry().width() - 10,
               screen.bottom() - window->frameGeometry().height() - 10);
  QCoreApplication::processEvents();
  Trigger(kCmdFind);
  CFindTextDlg* find = nullptr;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* f = dynamic_cast<CFindTextDlg*>(w); f != nullptr && f->isVisible()) find = f;
  ASSERT_NE(find, nullptr);
  EXPECT_TRUE(window->frameGeometry().contains(find->frameGeometry().topLeft()));
  EXPECT_TRUE(screen.contains(find->frameGeometry()));
  find->close();
  QTest::qWait(20);
}

}  // namespace
}  // namespace quorvel
