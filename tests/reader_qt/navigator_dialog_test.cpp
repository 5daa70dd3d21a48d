// The Index navigator's windows on the offscreen platform: typing a prefix
// with the letter buttons, opening an entry, the favourites' remove icon,
// the contents tree, closing while the workers run, and the link list
// popup.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QTest>

#include "library/qt/contents_tree_dlg.h"
#include "library/qt/link_list_popup.h"
#include "navigator/qt/index_dlg.h"
#include "tests/navigator/navigator_fixture.h"

namespace quorvel {
namespace {

using testing::NamedList;
using testing::NavigatorTitle;

std::vector<std::string> Words(int n) {
  std::vector<std::string> words;
  for (int i = 0; i < n; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "%c%05d", 'a' + i * 26 / n, i);
    words.push_back(name);
  }
  return words;
}

// Lets events run until done() holds (a test failure after a long wait).
template <typename F>
bool Until(F done) {
  QElapsedTimer waited;
  waited.start();
  while (!done()) {
    if (waited.elapsed() > 20000) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  return true;
}

CIndexDlg::ContentsTreeMaker TreeMaker(CTitle& title) {
  return [&title](QWidget* parent, std::function<void(uint16_t)> chosen) -> QWidget* {
    return new CContentsTreeDlg(title, 0, std::move(chosen), parent);
  };
}

TEST(NavigatorDialogTest, LettersScrollTheListAndATapOpensTheEntry) {
  NavigatorTitle t(4, {NamedList("Words", Words(2600))}, {}, maker::kOpensOnIndexFlag);
  CIndexDlg dialog(*t.title, u"", TreeMaker(*t.title), nullptr);
  dialog.show();
  ASSERT_EQ(dialog.Chooser()->currentText(), "Words");  // the title opens on its first list
  CIndexListCtrl* list = dialog.List();
  ASSERT_TRUE(Until([&] { return list->ShownTop() == 0 && !list->ShownPage().isNull(); }));

  dialog.PressLetter(u'C');
  dialog.PressLetter(u'0');
  EXPECT_EQ(dialog.FindBox()->text(), "c0");
  ASSERT_TRUE(Until([&] { return list->ShownTop() == 200; }));  // "c00200", the first of c
  EXPECT_EQ(list->verticalScrollBar()->value(), 200);
  dialog.PressDel();
  dialog.PressDel();
  ASSERT_TRUE(Until([&] { return list->ShownTop() == 0; }));  // an empty box goes to the top

  dialog.PressLetter(u'Z');  // no entry starts with z: the list stays
  dialog.PressLetter(u'B');
  dialog.PressDel();
  dialog.PressDel();
  dialog.PressLetter(u'B');
  ASSERT_TRUE(Until([&] { return list->ShownTop() == 100; }));

  const int line = list->Model().Look().lineHeight;
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(10, line * 3 + line / 2));
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  ASSERT_TRUE(dialog.Result().ok);
  EXPECT_EQ(dialog.Result().selection, u"Words");
  EXPECT_EQ(dialog.Result().chapter, 103 % 3);
  EXPECT_EQ(dialog.Result().targetName, u"t103");
}

// Return acts where the focus is when the dialog opens, without a Tab
// first: the list selects its top entry when it gets the focus.
TEST(NavigatorDialogTest, ReturnInTheListChoosesTheTopEntryWithoutATab) {
  NavigatorTitle t(4, {NamedList("Words", Words(2600))}, {}, maker::kOpensOnIndexFlag);
  CIndexDlg dialog(*t.title, u"", TreeMaker(*t.title), nullptr);
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
  ASSERT_EQ(QApplication::focusWidget(), dialog.List());
  EXPECT_EQ(dialog.List()->Model().Selected(), 0);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  ASSERT_TRUE(dialog.Result().ok);
  EXPECT_EQ(dialog.Result().chapter, 1 % 3);
}

// Typing a prefix selects the entry it reaches; Return in the box chooses
// it.
TEST(NavigatorDialogTest, ReturnInTheFindBoxChoosesTheEntryThePrefixReached) {
  NavigatorTitle t(4, {NamedList("Words", Words(2600))}, {}, maker::kOpensOnIndexFlag);
  CIndexDlg dialog(*t.title, u"", TreeMaker(*t.title), nullptr);
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
  dialog.FindBox()->setFocus();
  QTest::keyClicks(dialog.FindBox(), "c0021");
  ASSERT_TRUE(Until([&] { return dialog.List()->Model().Selected() == 210; }));  // "c00210"
  EXPECT_EQ(dialog.List()->Model().Top(), 210);
  QTest::keyClick(dialog.FindBox(), Qt::Key_Return);
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  ASSERT_TRUE(dialog.Result().ok);
  EXPECT_EQ(dialog.Result().chapter, 210 % 3);
}

TEST(NavigatorDialogTest, TheContentsTreeChoosesAChapter) {
  NavigatorTitle t(4, {NamedList("Words", Words(30))});
  CIndexDlg dialog(*t.title, u"", TreeMaker(*t.title), nullptr);
  dialog.show();
  ASSERT_EQ(dialog.Chooser()->currentIndex(), 0);
  auto* tree = dynamic_cast<CContentsTreeDlg*>(dialog.ContentsTree());
  ASSERT_NE(tree, nullptr);
  ASSERT_TRUE(tree->isVisible());
  EXPECT_EQ(tree->Tree()->currentItem()->text(0), "One");  // chapter 0 selected first
  QTreeWidgetItem* root = tree->Tree()->topLevelItem(0);
  ASSERT_EQ(root->childCount(), 3);
  QTreeWidgetItem* three = root->child(2);
  QTest::mouseClick(tree->Tree()->viewport(), Qt::LeftButton, {}, tree->Tree()->visualItemRect(three).center());
  ASSERT_TRUE(Until([&] { return dialog.result() == QDialog::Accepted; }));
  EXPECT_EQ(dialog.Result().selection, u"Contents");
  EXPECT_EQ(dialog.Result().chapter, 2);
}

TEST(NavigatorDialogTest, TheFavouritesIconAsksForTheEntrysRemoval) {
  NavigatorTitle t(4, {NamedList("Words", Words(30))}, {"Bones", "Muscles"});
  std::vector<int64_t> asked;
  CIndexDlg dialog(*t.title, u"My Favorites", TreeMaker(*t.title), [&](int64_t index) {
    EXPECT_TRUE(dialog.List()->Model().WorkersIdle());  // stopped before the file changes
    asked.push_back(index);
    return false;  // answered No
  });
  dialog.resize(300, 400);
  dialog.show();
  CIndexListCtrl* list = dialog.List();
  ASSERT_TRUE(list->Model().IsFavorites());
  const int line = list->Model().Look().lineHeight;
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(list->viewport()->width() - 3, line + 2));
  EXPECT_EQ(asked, std::vector<int64_t>{1});
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_EQ(list->Model().LastIndex(), 1);
}

TEST(NavigatorDialogTest, ClosingWhileTheWorkersRun) {
  NavigatorTitle t(4, {NamedList("Words", Words(20000))}, {}, maker::kOpensOnIndexFlag);
  for (int round = 0; round < 5; ++round) {
    auto dialog = std::make_unique<CIndexDlg>(*t.title, u"", TreeMaker(*t.title), nullptr);
    dialog->resize(300, 4000);
    dialog->show();
    dialog->PressLetter(u'z');
    dialog->PressLetter(u'1');
    if (round % 2) QCoreApplication::processEvents();
    dialog->reject();
    dialog.reset();
    QCoreApplication::processEvents();  // posts of the ended workers go nowhere
  }
}

TEST(NavigatorDialogTest, TheLinkListPopup) {
  LinkListPopupModel model({u"Alpha", u"Beta", u"Gamma"}, {}, {}, {100, 100, 300, 200});
  CLinkListPopup popup(model);
  popup.show();
  EXPECT_EQ(popup.geometry(), QRect(100, 100, 200, 100));
  EXPECT_EQ(popup.Cancel()->geometry(), QRect(0, 0, 200, kLinkListCancelHeight));
  EXPECT_EQ(popup.List()->geometry(), QRect(0, kLinkListCancelHeight, 200, 100 - kLinkListCancelHeight));
  EXPECT_TRUE(popup.List()->font().underline());
  EXPECT_EQ(popup.List()->font().pointSizeF(), 10.0);
  EXPECT_EQ(popup.List()->palette().color(QPalette::Base), QColor(255, 248, 190));
  popup.Cancel()->click();
  EXPECT_FALSE(popup.isVisible());
  EXPECT_TRUE(model.Answered());
  EXPECT_FALSE(model.ChosenA());
}

}  // namespace
}  // namespace quorvel
