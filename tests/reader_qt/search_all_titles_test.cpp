// Search All Titles on a small device made by the maker: the reader indexes
// its titles in the background, the window shows a query's hits grouped by
// title (the hits `qtitle search` prints), a selected row's hit in the
// row's own colours, opens one at the hit with the hit marked as Find Text
// marks it, and Jump Back returns to where the reader was. Books imported
// into the cache of imported titles (before the start, or by Open File
// while the reader runs) are found with the rest and open from the cache,
// also beside a title of the same name. The indexer on its own: titles it
// cannot read and a damaged search.db are told once, and destroying it
// while it works stops it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QStatusBar>
#include <QTreeWidget>
#include <algorithm>
#include <fstream>
#include <memory>
#include <sstream>

#include "apps/reader/reader_main_window.h"
#include "import/imported_title_cache.h"
#include "library/open_title_model.h"
#include "library/qt/open_title_dlg.h"
#include "library/title_folders.h"
#include "maker/content_builder.h"
#include "maker/title_writer.h"
#include "notes/annotation_rec.h"
#include "platform/code_page.h"
#include "platform/host_file_system.h"
#include "tests/platform/scoped_env.h"
#include "search/qt/library_indexer.h"
#include "search/search_query.h"
#include "tests/reader_qt/message_box_recorder.h"
#include "tests/reader_qt/modal_script.h"
#include "tests/reader_qt/navigator_closer.h"
#include "tools/qtitle/commands.h"
#include "view/qt/search_all_titles_window.h"
#include "view/reader/frame_commands.h"

namespace quorvel {
using namespace quorvel::reader;
namespace {

using maker::ContentBuilder;
using maker::ContentsNode;

// Long enough for a wait on the worker never to end a passing test early.
constexpr int kWaitMs = 30000;

void WriteTitleFile(const std::string& hostPath, const maker::TitleDescription& d) {
  const maker::Bytes bytes = maker::WriteTitle(d).file;
  std::ofstream out(hostPath, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A title whose chapters are the paragraphs given, each chapter listed by name.
maker::TitleDescription Title(const std::string& name, uint32_t id,
                              const std::vector<std::pair<std::string, std::vector<std::string>>>& chapters) {
  maker::TitleDescription d;
  d.name = name;
  d.format = 2;
  d.titleId = id;
  std::vector<ContentsNode> listed;
  for (size_t k = 0; k < chapters.size(); ++k) {
    listed.push_back(ContentsNode::Chapter(static_cast<uint16_t>(k), chapters[k].first));
    ContentBuilder b(4);
    for (const std::string& p : chapters[k].second) b.Paragraph().Text(p);
    d.chapters.push_back(b.Finish());
  }
  d.contents = {ContentsNode::Section(name, listed)};
  return d;
}

class SearchAllTitlesTest : public ::testing::Test {
 protected:
  SearchAllTitlesTest() {
    root = device.path().toStdString();
    platform::DeviceFolder::Open(root);
    const std::string docs = root + "/files/My Documents/";
    std::vector<std::string> long_;
    for (int i = 0; i < 80; ++i) long_.push_back("Plain paragraph number " + std::to_string(i) + " of the sea.");
    long_.push_back("At last the whale rose beside the ship.");
    WriteTitleFile(docs + "Atlas.pdb", Title("Atlas", 11, {{"Harbours", long_}, {"Storms", {"Wind and rain, and a whale far off in the grey storm."}}}));
    WriteTitleFile(docs + "Birds.pdb", Title("Birds", 12, {{"Gulls", {"The gulls follow the whale south."}}}));
    QDir(QString::fromStdString(root + "/files")).mkpath("Storage Card/Books");
    WriteTitleFile(root + "/files/Storage Card/Books/Comets.pdb",
                   Title("Comets", 13, {{"Tails", {"No sea creature at all."}}}));
    services = std::make_unique<ReaderServices>(root);
    AppendTitleFolder(services->registry, u"\\Storage Card\\Books");
    window = std::make_unique<ReaderMainWindow>(*services);
    window->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  }

  // Runs the open flow, choosing the listed title named `name`.
  void OpenChoosing(const QString& name) {
    testing::ModalScript<COpenTitleDlg> script([name](COpenTitleDlg& dialog) {
      const auto found = dialog.List()->findItems(name, Qt::MatchExactly);
      ASSERT_EQ(found.size(), 1);
      QTest::mouseClick(dialog.List()->viewport(), Qt::LeftButton, {},
                        dialog.List()->visualItemRect(found.front()).center());
    });
    EXPECT_TRUE(window->Frame().ChooseAndOpenTitle());
  }

  // Search All Titles from its menu item, once the index is up to date.
  SearchAllTitlesWindow& OpenSearch() {
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window->Indexer().Current().indexing; }, kWaitMs));
    window->UpdateCommands();
    window->Action(kCmdSearchAllTitles)->trigger();
    SearchAllTitlesWindow* search = window->Dialogs().SearchWindow();
    EXPECT_NE(search, nullptr);
    EXPECT_TRUE(QTest::qWaitForWindowExposed(search));
    return *search;
  }
  template <typename T>
  static T* Child(QWidget& w, const char* name) {
    T* child = w.findChild<T*>(name);
    EXPECT_NE(child, nullptr) << name;
    return child;
  }
  // Types query into the window's box and waits for its answer.
  void Type(SearchAllTitlesWindow& search, const QString& query) {
    QLineEdit* box = Child<QLineEdit>(search, "query");
    box->clear();
    QTest::keyClicks(box, query);
    QLabel* status = Child<QLabel>(search, "status");
    status->clear();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !status->text().isEmpty(); }, kWaitMs)) << query.toStdString();
  }
  // The groups shown: each title's row text.
  static std::vector<std::string> Groups(SearchAllTitlesWindow& search) {
    std::vector<std::string> groups;
    QTreeWidget* tree = Child<QTreeWidget>(search, "results");
    for (int i = 0; i < tree->topLevelItemCount(); ++i) groups.push_back(tree->topLevelItem(i)->text(0).toStdString());
    return groups;
  }

  QTemporaryDir device;
  std::string root;
  QTemporaryDir home;  // the books imported and the cache of imported titles
  platform::testing::ScopedEnv cacheHome{"XDG_CACHE_HOME", home.path().toStdString() + "/cache"};
  testing::NavigatorCloser navigator;
  std::unique_ptr<ReaderServices> services;
  std::unique_ptr<ReaderMainWindow> window;
};

TEST_F(SearchAllTitlesTest, AWordsHitsAreGroupedByTitleAsQtitleSearchPrintsThem) {
  OpenChoosing("Atlas");
  EXPECT_TRUE(window->Action(kCmdSearchAllTitles)->shortcuts().contains(QKeySequence("Ctrl+Shift+F")));
  SearchAllTitlesWindow& search = OpenSearch();
  Type(search, "whale");
  EXPECT_EQ(Groups(search), (std::vector<std::string>{"Birds  (1)", "Atlas  (2)"}));
  EXPECT_EQ(Child<QLabel>(search, "status")->text(), "3 passages in 2 titles");

  std::ostringstream out, err;
  ASSERT_EQ(qtitle::CmdSearch({"--device", root, "whale", "--limit", "200", "--json"}, out, err), 0) << err.str();
  const QJsonArray printed = QJsonDocument::fromJson(QByteArray::fromStdString(out.str())).array();
  ASSERT_EQ(printed.size(), static_cast<qsizetype>(search.Hits().size()));
  for (qsizetype i = 0; i < printed.size(); ++i) {
    const QJsonObject p = printed[i].toObject();
    const SearchHit& h = search.Hits()[static_cast<size_t>(i)];
    EXPECT_EQ(p["title"].toString().toStdString(), h.title) << i;
    EXPECT_EQ(p["chapter"].toInt(), h.chapter) << i;
    EXPECT_EQ(p["chapterName"].toString().toStdString(), h.chapterName) << i;
    EXPECT_EQ(p["position"].toInteger(), h.position) << i;
    EXPECT_EQ(p["snippet"].toString().toStdString(), h.snippet) << i;
  }

  // The filters: the title read, one folder, notes only.
  QComboBox* filter = Child<QComboBox>(search, "filter");
  const struct {
    const char* item;
    const char* query;
    std::vector<std::string> groups;
  } cases[] = {
      {"This title: Atlas", "whale", {"Atlas  (2)"}},
      {"Folder: \\Storage Card\\Books", "sea", {"Comets  (1)"}},
      {"Folder: \\My Documents", "sea", {"Atlas  (1)"}},
      {"Notes only", "whale", {}},
      {"All titles", "sea", {"Atlas  (1)", "Comets  (1)"}},  // eighty times in one chapter ranks first
  };
  for (const auto& c : cases) {
    const int at = filter->findText(c.item);
    ASSERT_GE(at, 0) << c.item;
    filter->setCurrentIndex(at);
    Type(search, c.query);
    EXPECT_EQ(Groups(search), c.groups) << c.item;
  }
}

TEST_F(SearchAllTitlesTest, ReturnOpensTheHitMarkedAndJumpBackReturns) {
  OpenChoosing("Atlas");
  CMainFrame& frame = window->Frame();
  frame.View().SetTopLine(3);
  const long before = frame.View().GetTopOffset();
  SearchAllTitlesWindow& search = OpenSearch();
  Type(search, "whale");
  ASSERT_FALSE(search.Hits().empty());
  const SearchHit best = search.Hits()[0];
  QTest::keyClick(Child<QLineEdit>(search, "query"), Qt::Key_Return);  // the best hit

  ASSERT_NE(frame.Title(), nullptr);
  EXPECT_EQ(frame.Title()->GetName(), platform::Utf8ToUtf16(best.title));
  EXPECT_EQ(frame.Chapter(), best.chapter);
  const std::shared_ptr<CSearchResults> marked = frame.CurrentSearch();
  ASSERT_NE(marked, nullptr);
  EXPECT_EQ(marked->SearchText(), u"whale");
  ASSERT_EQ(marked->Count(), 1);
  ASSERT_TRUE(frame.View().CurrentHit().has_value());
  EXPECT_EQ(marked->UnmarkedPosition(0), static_cast<long>(best.position));
  EXPECT_EQ(frame.View().Chapter()->TextView().substr(*frame.View().CurrentHit() + 2, 5), "whale");

  // A hit further down the chapter of another title: shown at its line.
  QTreeWidget* tree = Child<QTreeWidget>(search, "results");
  QTreeWidgetItem* deep = nullptr;
  for (int g = 0; g < tree->topLevelItemCount(); ++g) {
    for (int i = 0; i < tree->topLevelItem(g)->childCount(); ++i) {
      if (tree->topLevelItem(g)->child(i)->text(0).startsWith("Harbours")) deep = tree->topLevelItem(g)->child(i);
    }
  }
  ASSERT_NE(deep, nullptr);
  tree->setCurrentItem(deep);
  emit tree->itemActivated(deep, 0);
  EXPECT_EQ(frame.Title()->GetName(), u"Atlas");
  EXPECT_EQ(frame.Chapter(), 0);
  ASSERT_TRUE(frame.View().CurrentHit().has_value());
  EXPECT_GT(frame.View().TopLine(), 3);
  EXPECT_EQ(frame.CurrentSearch()->Count(), 1);

  // Alt+Left in the reader: back to the best hit, then to where the reading was.
  QCoreApplication::processEvents();  // the reader's commands follow its history
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  QWidget* page = window->ViewWidget().ClientArea();
  QTest::keyClick(page, Qt::Key_Left, Qt::AltModifier);
  EXPECT_EQ(frame.Title()->GetName(), platform::Utf8ToUtf16(best.title));
  EXPECT_EQ(frame.Chapter(), best.chapter);
  QCoreApplication::processEvents();
  QTest::keyClick(page, Qt::Key_Left, Qt::AltModifier);
  EXPECT_EQ(frame.Title()->GetName(), u"Atlas");
  EXPECT_EQ(frame.Chapter(), 0);
  EXPECT_EQ(frame.View().GetTopOffset(), before);
}

// A plain text book written in the test's home folder; its host path.
std::string WriteBook(const QTemporaryDir& home, const std::string& name, const std::string& text) {
  const std::string path = home.path().toStdString() + "/" + name;
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

TEST_F(SearchAllTitlesTest, AnImportedBooksHitOpensItFromTheCacheAlsoBesideATitleOfItsName) {
  // Imported by an earlier run of the reader: one book of its own name, one
  // named as the Atlas of the title folders.
  platform::HostFileSystem host;
  const std::string narwhals =
      importer::ImportIntoCache(host, importer::ImportCacheFolder(),
                                WriteBook(home, "Narwhals.txt", "A narwhal and a whale, tusk to fin.\n"))
          .titlePath;
  const std::string atlasBook =
      importer::ImportIntoCache(host, importer::ImportCacheFolder(),
                                WriteBook(home, "Atlas.txt", "A kraken rose under the whale.\n"))
          .titlePath;
  testing::MessageBoxRecorder boxes;  // a hit that cannot be opened says so
  OpenChoosing("Birds");
  CMainFrame& frame = window->Frame();
  SearchAllTitlesWindow& search = OpenSearch();

  // The window and qtitle search find the same hits in the same files.
  Type(search, "whale");
  std::ostringstream out, err;
  ASSERT_EQ(qtitle::CmdSearch({"--device", root, "whale", "--limit", "200", "--json"}, out, err), 0) << err.str();
  const QJsonArray printed = QJsonDocument::fromJson(QByteArray::fromStdString(out.str())).array();
  ASSERT_EQ(printed.size(), static_cast<qsizetype>(search.Hits().size()));
  std::vector<std::string> files;
  for (qsizetype i = 0; i < printed.size(); ++i) {
    const SearchHit& h = search.Hits()[static_cast<size_t>(i)];
    EXPECT_EQ(printed[i].toObject()["file"].toString().toStdString(), h.file) << i;
    files.push_back(h.file);
  }
  std::vector<std::string> expected = {atlasBook, narwhals, "\\My Documents\\Atlas.pdb",
                                      "\\My Documents\\Atlas.pdb", "\\My Documents\\Birds.pdb"};
  std::sort(files.begin(), files.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(files, expected);

  // Opens the one hit of query and checks where the reader went.
  const auto open = [&](const char* query, const std::string& file, const std::u16string& title,
                        const std::u16string& marked) {
    Type(search, query);
    ASSERT_EQ(search.Hits().size(), 1u) << query;
    EXPECT_EQ(search.Hits()[0].file, file) << query;
    QTest::keyClick(Child<QLineEdit>(search, "query"), Qt::Key_Return);
    ASSERT_NE(frame.Title(), nullptr) << query;
    EXPECT_EQ(frame.Title()->GetPath(), file) << query;
    EXPECT_EQ(frame.Title()->GetName(), title) << query;
    ASSERT_NE(frame.CurrentSearch(), nullptr) << query;
    EXPECT_EQ(frame.CurrentSearch()->SearchText(), marked) << query;
    EXPECT_TRUE(frame.View().CurrentHit().has_value()) << query;
  };
  open("narwhal", narwhals, u"Narwhals", u"narwhal");
  // Jump Back returns to the title the reading was in.
  QCoreApplication::processEvents();
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  QTest::keyClick(window->ViewWidget().ClientArea(), Qt::Key_Left, Qt::AltModifier);
  EXPECT_EQ(frame.Title()->GetPath(), "\\My Documents\\Birds.pdb");

  // Between the imported Atlas and the installed one: the file decides, not the name.
  open("kraken", atlasBook, u"Atlas", u"kraken");
  open("\"beside the ship\"", "\\My Documents\\Atlas.pdb", u"Atlas", u"beside the ship");
  open("kraken", atlasBook, u"Atlas", u"kraken");

  // A title deleted from the cache since it was indexed: told, the page stays.
  ASSERT_EQ(boxes.Reports(), std::vector<std::string>{});
  std::remove(narwhals.c_str());
  Type(search, "narwhal");
  ASSERT_EQ(search.Hits().size(), 1u);
  QTest::keyClick(Child<QLineEdit>(search, "query"), Qt::Key_Return);
  EXPECT_EQ(frame.Title()->GetPath(), atlasBook);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !boxes.Reports().empty(); }, kWaitMs));
  EXPECT_NE(boxes.Reports()[0].find(narwhals), std::string::npos) << boxes.Reports()[0];
}

TEST_F(SearchAllTitlesTest, ABookOpenedByOpenFileIsFoundOnceItIsImported) {
  OpenChoosing("Atlas");
  SearchAllTitlesWindow& search = OpenSearch();
  Type(search, "Odysseus");
  EXPECT_TRUE(Groups(search).empty());
  const int runs = window->Indexer().Current().runs;
  ASSERT_TRUE(window->Frame().OpenTitleFile(WriteBook(home, "Sirens.txt", "The sirens sang to Odysseus.\n")));
  ASSERT_TRUE(QTest::qWaitFor([&] { return window->Indexer().Current().runs > runs && !window->Indexer().Current().indexing; },
                              kWaitMs));
  Type(search, "Odysseus");
  EXPECT_EQ(Groups(search), (std::vector<std::string>{"Sirens  (1)"}));
  ASSERT_EQ(search.Hits().size(), 1u);
  EXPECT_EQ(search.Hits()[0].file, window->Frame().Title()->GetPath());
}

// A hit shows on a band of the highlight colour; on the selected row, all
// on that band already, it shows in the row's selected text colour, bold and
// underlined, with no band of another colour.
TEST_F(SearchAllTitlesTest, TheSelectedRowDrawsItsHitInTheRowsOwnColours) {
  OpenChoosing("Atlas");
  SearchAllTitlesWindow& search = OpenSearch();
  Type(search, "whale");
  QTreeWidget* tree = Child<QTreeWidget>(search, "results");
  const QRgb base = qRgb(0, 255, 0), highlight = qRgb(0, 0, 200), selectedText = qRgb(255, 255, 255);
  QPalette palette = tree->palette();
  palette.setColor(QPalette::Base, base);
  palette.setColor(QPalette::Text, Qt::black);
  palette.setColor(QPalette::Highlight, highlight);
  palette.setColor(QPalette::HighlightedText, selectedText);
  tree->setPalette(palette);
  ASSERT_EQ(Groups(search), (std::vector<std::string>{"Birds  (1)", "Atlas  (2)"}));
  tree->expandAll();
  QTreeWidgetItem* other = tree->topLevelItem(0)->child(0);
  QTreeWidgetItem* chosen = tree->topLevelItem(1)->child(0);
  ASSERT_TRUE(other && chosen);
  tree->setCurrentItem(chosen);
  QCoreApplication::processEvents();
  const QImage shot = tree->viewport()->grab().toImage();
  const auto count = [&](const QRect& r, QRgb colour) {
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
      for (int x = r.left(); x <= r.right(); ++x) n += shot.pixel(x, y) == colour;
    return n;
  };
  // The row not selected: the hit's band.
  EXPECT_GT(count(tree->visualItemRect(other), highlight), 0);
  // The selected row: nothing of the base colour, and the hit's underline,
  // a run of the selected text colour as long as the word.
  const QRect row = tree->visualItemRect(chosen);
  EXPECT_EQ(count(row, base), 0);
  QFont bold = tree->font();
  bold.setBold(true);
  const int word = QFontMetrics(bold).horizontalAdvance("whale");
  int longest = 0;
  for (int y = row.top(); y <= row.bottom(); ++y) {
    int run = 0;
    for (int x = row.left(); x <= row.right(); ++x) {
      run = shot.pixel(x, y) == selectedText ? run + 1 : 0;
      longest = std::max(longest, run);
    }
  }
  EXPECT_GE(longest, word - 2);
}

TEST_F(SearchAllTitlesTest, TheWindowOpensOverTheReaderInsideTheScreen) {
  // The reader where the window fits centred on it, and near the screen's
  // right edge (the offscreen screen is 800 x 800), where it must move in.
  window->move(100, 80);
  QCoreApplication::processEvents();
  SearchAllTitlesWindow& search = OpenSearch();
  EXPECT_LE((search.frameGeometry().center() - window->frameGeometry().center()).manhattanLength(), 4);
  search.close();

  window->move(561, 200);
  QCoreApplication::processEvents();
  OpenSearch();
  const QRect available = window->screen()->availableGeometry();
  EXPECT_TRUE(available.contains(search.frameGeometry()));
  EXPECT_TRUE(search.frameGeometry().intersects(window->frameGeometry()));
}

TEST_F(SearchAllTitlesTest, AQueryThatCannotBeUnderstoodShowsWhy) {
  OpenChoosing("Atlas");
  SearchAllTitlesWindow& search = OpenSearch();
  for (const char* query : {"\"whale", "whale OR", "!!!"}) {
    std::string why;
    try {
      TranslateSearchQuery(query);
    } catch (const SearchQueryError& e) {
      why = e.what();
    }
    ASSERT_FALSE(why.empty()) << query;
    Type(search, query);
    EXPECT_EQ(Child<QLabel>(search, "status")->text().toStdString(), why) << query;
    EXPECT_TRUE(Groups(search).empty()) << query;
  }
}

TEST_F(SearchAllTitlesTest, TheStatusBarShowsTheIndexingProgress) {
  QLabel* status = window->findChild<QLabel*>("indexing");
  ASSERT_NE(status, nullptr);
  OpenChoosing("Atlas");
  // The update after the scan: shown while it runs, gone at its end.
  EXPECT_TRUE(window->Indexer().Current().indexing || window->Indexer().Current().runs > 0);
  ASSERT_TRUE(QTest::qWaitFor([&] { return window->Indexer().Current().runs > 0; }, kWaitMs));
  EXPECT_FALSE(status->isVisible());
  EXPECT_EQ(window->Indexer().Current().total, 3);
  EXPECT_EQ(window->Indexer().Current().done, 3);
}

TEST_F(SearchAllTitlesTest, ANoteWrittenWhileTheReaderRunsIsFoundInItsTitlesGroup) {
  OpenChoosing("Atlas");
  SearchAllTitlesWindow& search = OpenSearch();
  Type(search, "barnacles");
  EXPECT_TRUE(Groups(search).empty());
  search.close();
  {
    ASSERT_TRUE(CAnnotationRec::OpenDb(services->notes));
    CAnnotationRec a(services->notes);
    a.titleName = u"Birds";
    a.chapter = 0;
    a.position = 4;
    a.text = u"barnacles on the whale";
    ASSERT_TRUE(a.Write());
    CAnnotationRec::CloseDb(services->notes);
  }
  SearchAllTitlesWindow& again = OpenSearch();  // showing the window takes the notes again
  ASSERT_EQ(&again, &search);
  Type(search, "barnacles");
  EXPECT_EQ(Groups(search), (std::vector<std::string>{"Birds  (1)"}));
  ASSERT_EQ(search.Hits().size(), 1u);
  EXPECT_EQ(search.Hits()[0].kind, SearchKind::kAnnotation);
  QTreeWidget* tree = Child<QTreeWidget>(search, "results");
  EXPECT_TRUE(tree->topLevelItem(0)->child(0)->text(0).startsWith("Annotation")) << tree->topLevelItem(0)->child(0)->text(0).toStdString();
  // The note opens at its place in its title, the header naming its chapter
  // as any other load of it does (a note's row carries no chapter name).
  QTest::keyClick(Child<QLineEdit>(search, "query"), Qt::Key_Return);
  CMainFrame& frame = window->Frame();
  ASSERT_NE(frame.Title(), nullptr);
  EXPECT_EQ(frame.Title()->GetName(), u"Birds");
  const std::u16string header = frame.View().HeaderText();
  EXPECT_FALSE(header.empty());
  std::u16string titleName, chapterName;
  ASSERT_TRUE(frame.Title()->GetChapterNames(0, titleName, chapterName));
  frame.View().LoadChapter(frame.TitleIndex(), 0, titleName, chapterName);
  EXPECT_EQ(header, frame.View().HeaderText());
}

TEST_F(SearchAllTitlesTest, AHitBehindAnnotationMarkersOpensAtTheHit) {
  {
    ASSERT_TRUE(CAnnotationRec::OpenDb(services->notes));
    for (int32_t at : {0, 4}) {  // markers before "whale" in Birds's only chapter
      CAnnotationRec a(services->notes);
      a.titleName = u"Birds";
      a.chapter = 0;
      a.position = at;
      a.text = u"a note";
      ASSERT_TRUE(a.Write());
    }
    CAnnotationRec::CloseDb(services->notes);
  }
  OpenChoosing("Atlas");
  SearchAllTitlesWindow& search = OpenSearch();
  Type(search, "follow whale");
  ASSERT_EQ(search.Hits().size(), 1u);
  QTest::keyClick(Child<QLineEdit>(search, "query"), Qt::Key_Return);
  CMainFrame& frame = window->Frame();
  EXPECT_EQ(frame.Title()->GetName(), u"Birds");
  ASSERT_NE(frame.CurrentSearch(), nullptr);
  EXPECT_EQ(frame.CurrentSearch()->SearchText(), u"follow");
  ASSERT_TRUE(frame.View().CurrentHit().has_value());
  EXPECT_EQ(frame.View().Chapter()->TextView().substr(*frame.View().CurrentHit() + 2, 6), "follow");
}

TEST_F(SearchAllTitlesTest, ATitleThatCannotBeReadIsNamedOnceInTheStatusBarAndTheWindow) {
  std::ofstream(root + "/files/My Documents/Broken.pdb") << std::string(300, 'x');
  testing::MessageBoxRecorder boxes;  // the scan's own report of it
  OpenChoosing("Atlas");
  ASSERT_TRUE(QTest::qWaitFor([&] { return window->Indexer().Current().runs > 0; }, kWaitMs));
  EXPECT_NE(window->statusBar()->currentMessage().indexOf("Broken.pdb"), -1)
      << window->statusBar()->currentMessage().toStdString();
  SearchAllTitlesWindow& search = OpenSearch();
  EXPECT_EQ(Child<QLabel>(search, "notices")->text().count("Broken.pdb"), 1)
      << Child<QLabel>(search, "notices")->text().toStdString();
  // A rescan finds it as it was: not named again.
  window->statusBar()->clearMessage();
  const int runs = window->Indexer().Current().runs;
  OpenTitleModel(services->library, "").Initialise();
  ASSERT_TRUE(QTest::qWaitFor([&] { return window->Indexer().Current().runs > runs; }, kWaitMs));
  EXPECT_EQ(window->statusBar()->currentMessage(), "");
  EXPECT_EQ(Child<QLabel>(search, "notices")->text().count("Broken.pdb"), 1);
}

TEST(IndexingProgressText, CountsAreGroupedInThousands) {
  const struct {
    int done, total;
    const char* text;
  } cases[] = {
      {312, 10000, "Indexing 312 of 10,000 titles"},
      {1, 1, "Indexing 1 of 1 title"},
      {0, 0, "Indexing 0 of 0 titles"},
      {999, 1234567, "Indexing 999 of 1,234,567 titles"},
  };
  for (const auto& c : cases) EXPECT_EQ(IndexingProgressText(c.done, c.total), c.text);
}

class LibraryIndexerTest : public ::testing::Test {
 protected:
  LibraryIndexerTest() {
    root = device.path().toStdString();
    platform::DeviceFolder::Open(root);
    QDir(QString::fromStdString(root + "/files")).mkpath("My Documents");
  }
  // Brings a new indexer's index up to date with "\My Documents".
  static void UpdateAndWait(LibraryIndexer& indexer) {
    const int runs = indexer.Current().runs;
    indexer.Update({"\\My Documents"});
    ASSERT_TRUE(QTest::qWaitFor([&] { return indexer.Current().runs > runs; }, kWaitMs));
  }
  std::vector<SearchHit> Search(LibraryIndexer& indexer, const std::string& query, std::string* error = nullptr) {
    std::vector<SearchHit> found;
    bool answered = false;
    indexer.Search(query, {}, [&](const std::vector<SearchHit>& hits, const std::string& e) {
      found = hits;
      if (error) *error = e;
      answered = true;
    });
    EXPECT_TRUE(QTest::qWaitFor([&] { return answered; }, kWaitMs));
    return found;
  }

  QTemporaryDir device;
  std::string root;
};

TEST_F(LibraryIndexerTest, ATitleThatCannotBeReadIsToldOnceAndTheOthersAreFound) {
  WriteTitleFile(root + "/files/My Documents/Birds.pdb", Title("Birds", 12, {{"Gulls", {"a whale"}}}));
  std::ofstream(root + "/files/My Documents/Broken.pdb") << std::string(300, 'x');
  LibraryIndexer indexer(root, false);
  UpdateAndWait(indexer);
  UpdateAndWait(indexer);
  int told = 0;
  for (const std::string& n : indexer.Current().notices) told += n.find("Broken.pdb") != std::string::npos;
  EXPECT_EQ(told, 1);
  EXPECT_EQ(Search(indexer, "whale").size(), 1u);
  std::string error;
  EXPECT_TRUE(Search(indexer, "\"whale", &error).empty());
  EXPECT_FALSE(error.empty());
}

TEST_F(LibraryIndexerTest, ADamagedSearchDbIsBuiltAgainWithANotice) {
  WriteTitleFile(root + "/files/My Documents/Birds.pdb", Title("Birds", 12, {{"Gulls", {"a whale"}}}));
  std::ofstream(root + "/search.db") << std::string(4096, 'z');
  LibraryIndexer indexer(root, false);
  UpdateAndWait(indexer);
  ASSERT_FALSE(indexer.Current().notices.empty());
  EXPECT_NE(indexer.Current().notices[0].find("built again"), std::string::npos) << indexer.Current().notices[0];
  EXPECT_TRUE(indexer.Current().problem.empty());
  EXPECT_EQ(Search(indexer, "whale").size(), 1u);
}

TEST_F(LibraryIndexerTest, ASearchDbRemovedWhileItRunsIsMadeAgainAtTheNextUpdate) {
  WriteTitleFile(root + "/files/My Documents/Birds.pdb", Title("Birds", 12, {{"Gulls", {"a whale"}}}));
  LibraryIndexer indexer(root, false);
  UpdateAndWait(indexer);
  for (const char* suffix : {"", "-wal", "-shm"}) std::remove((root + "/search.db" + suffix).c_str());
  WriteTitleFile(root + "/files/My Documents/Comets.pdb", Title("Comets", 13, {{"Tails", {"a whale's tail"}}}));
  UpdateAndWait(indexer);
  EXPECT_TRUE(QFile::exists(QString::fromStdString(root + "/search.db")));
  EXPECT_EQ(Search(indexer, "whale").size(), 2u);
  ASSERT_FALSE(indexer.Current().notices.empty());
  EXPECT_NE(indexer.Current().notices.back().find("removed or replaced"), std::string::npos)
      << indexer.Current().notices.back();
  // What it indexed is in the file on the disk, for the next start.
  SearchIndex next(root, false);
  EXPECT_EQ(next.Search("whale", {}).size(), 2u);
}

TEST_F(LibraryIndexerTest, AFolderInPlaceOfTheIndexIsTheReasonSearchesGet) {
  QDir(QString::fromStdString(root)).mkpath("search.db");
  LibraryIndexer indexer(root, false);
  UpdateAndWait(indexer);
  EXPECT_NE(indexer.Current().problem.find("cannot index"), std::string::npos) << indexer.Current().problem;
  std::string error;
  EXPECT_TRUE(Search(indexer, "whale", &error).empty());
  EXPECT_EQ(error, indexer.Current().problem);
}

TEST_F(LibraryIndexerTest, GoingWhileItIndexesStopsItAndTheIndexStaysUsable) {
  for (int i = 0; i < 40; ++i) {
    std::vector<std::string> paragraphs(200, "the whale number " + std::to_string(i) + " swims in the deep sea");
    WriteTitleFile(root + "/files/My Documents/T" + std::to_string(i) + ".pdb",
                   Title("T" + std::to_string(i), static_cast<uint32_t>(100 + i), {{"One", paragraphs}}));
  }
  {
    LibraryIndexer indexer(root, false);
    indexer.Update({"\\My Documents"});
  }  // gone at once, between two titles
  LibraryIndexer indexer(root, false);
  UpdateAndWait(indexer);
  EXPECT_EQ(indexer.Current().total, 40);
  EXPECT_EQ(Search(indexer, "whale").size(), 20u);  // the search's own limit
}

}  // namespace
}  // namespace quorvel
