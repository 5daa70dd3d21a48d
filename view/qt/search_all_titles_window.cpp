/*
 * Turns typed text into a query for the library indexer, and its answer into a tree of titles and
 * hits from which one is opened in the reader. An edit restarts the pause timer, whose timeout
 * calls RunQuery; the answer comes back through a callback to Show, which fills hits_ and the
 * tree. Hit rows refer to their hits by index, so hits_ and the tree have to be replaced together.
 * generation_ ties an answer to the text it was asked for, and filters_ runs parallel to the
 * entries of the filter box. ShowIndexState, called by the indexer's listener, repeats the query
 * when an update has ended.
 */
#include "view/qt/search_all_titles_window.h"

#include <algorithm>

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPainter>
#include <QScreen>
#include <QShortcut>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include "platform/code_page.h"
#include "platform/qt/entry_guard.h"
#include "search/search_groups.h"
#include "titles/title_failure.h"
#include "view/reader/library_hit.h"
#include "view/reader/main_frame.h"

namespace quorvel {
namespace {

constexpr int kHitRole = Qt::UserRole;         // a hit's row: its index in the hits shown
constexpr int kChapterRole = Qt::UserRole + 1;  // the chapter's name shown before the snippet
constexpr int kSnippetRole = Qt::UserRole + 2;

QString FromUtf8(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

// A hit's row: the chapter's name in bold, then the snippet with the hit
// (in "[" and "]") in bold on a band of the highlight colour. On the
// selected row, which is all on that band, the hit is bold and underlined
// in the row's own selected text colour. Text from a title is drawn as it
// is, never read as markup.
class HitDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    // Title rows carry no hit index and take the standard drawing.
    if (!index.data(kHitRole).isValid()) {
      QStyledItemDelegate::paint(painter, option, index);
      return;
    }
    QStyleOptionViewItem o = option;
    initStyleOption(&o, index);
    // With the text emptied, the style draws only the row's background and selection; the pieces
    // below would otherwise be painted over the plain text.
    o.text.clear();
    const QWidget* widget = o.widget;
    QStyle* style = widget ? widget->style() : nullptr;
    if (style) style->drawControl(QStyle::CE_ItemViewItem, &o, painter, widget);
    painter->save();
    painter->setClipRect(o.rect);
    const bool selected = o.state & QStyle::State_Selected;
    const QColor text = o.palette.color(selected ? QPalette::HighlightedText : QPalette::Text);
    QRect r = o.rect.adjusted(4, 0, -2, 0);
    QFont bold = o.font;
    bold.setBold(true);
    QFont hitFont = bold;
    hitFont.setUnderline(selected);
    const QString chapter = index.data(kChapterRole).toString();
    int x = r.left();
    // Draws one piece at x and moves x on by the piece's width, so the calls must come in reading
    // order. A piece that starts past the right edge is skipped; one that crosses it is cut by the
    // clip rectangle.
    const auto draw = [&](const QString& s, const QFont& font, bool hit) {
      if (s.isEmpty() || x > r.right()) return;
      const QFontMetrics m(font);
      const int w = m.horizontalAdvance(s);
      const QRect box(x, r.top(), w, r.height());
      if (hit && !selected) painter->fillRect(box, o.palette.color(QPalette::Highlight));
      painter->setFont(font);
      painter->setPen(hit ? o.palette.color(QPalette::HighlightedText) : text);
      painter->drawText(box, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, s);
      x += w;
    };
    if (!chapter.isEmpty()) draw(chapter + "  ", bold, false);
    const QString snippet = index.data(kSnippetRole).toString();
    // Splits the snippet at its brackets. For "a [b] c", open is 2 and close is 4: "a " is drawn
    // plain, "b" as the hit, and at becomes 5. No further pair is found, so " c" is drawn plain
    // and the loop ends. A "[" without its "]" is drawn as ordinary text.
    qsizetype at = 0;
    while (at < snippet.size()) {
      const qsizetype open = snippet.indexOf('[', at);
      const qsizetype close = open < 0 ? -1 : snippet.indexOf(']', open + 1);
      if (close < 0) {
        draw(snippet.mid(at), o.font, false);
        break;
      }
      draw(snippet.mid(at, open - at), o.font, false);
      draw(snippet.mid(open + 1, close - open - 1), hitFont, true);
      at = close + 1;
    }
    painter->restore();
  }
};

}  // namespace

SearchAllTitlesWindow::SearchAllTitlesWindow(LibraryIndexer& indexer, reader::CMainFrame& frame, QWidget* readerWindow)
    : QWidget(readerWindow, Qt::Window), indexer_(indexer), frame_(frame), readerWindow_(readerWindow) {
  setWindowTitle(kSearchAllTitlesCaption);
  query_ = new QLineEdit(this);
  query_->setObjectName("query");
  query_->setPlaceholderText("Words, \"a phrase\", word*, OR, NOT, NEAR");
  query_->setClearButtonEnabled(true);
  filter_ = new QComboBox(this);
  filter_->setObjectName("filter");
  results_ = new QTreeWidget(this);
  results_->setObjectName("results");
  results_->setColumnCount(1);
  results_->header()->hide();
  results_->setUniformRowHeights(true);
  // A view does not take ownership of its delegate; the parent given here deletes it with the
  // tree.
  results_->setItemDelegate(new HitDelegate(results_));
  results_->setRootIsDecorated(true);
  status_ = new QLabel(this);
  status_->setObjectName("status");
  status_->setTextFormat(Qt::PlainText);
  progress_ = new QLabel(this);
  progress_->setObjectName("progress");
  progress_->setTextFormat(Qt::PlainText);
  notices_ = new QLabel(this);
  notices_->setObjectName("notices");
  notices_->setTextFormat(Qt::PlainText);
  notices_->setWordWrap(true);

  auto* layout = new QVBoxLayout(this);
  auto* top = new QHBoxLayout;
  top->addWidget(query_, 1);
  top->addWidget(filter_);
  layout->addLayout(top);
  layout->addWidget(results_, 1);
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(status_, 1);
  bottom->addWidget(progress_);
  layout->addLayout(bottom);
  layout->addWidget(notices_);
  resize(560, 420);

  // Each edit starts the single-shot timer afresh, so a burst of typing ends in one query,
  // kSearchPauseMs after the last edit.
  pause_.setSingleShot(true);
  pause_.setInterval(kSearchPauseMs);
  connect(&pause_, &QTimer::timeout, this, platform::Guarded([this] { RunQuery(); }));
  connect(query_, &QLineEdit::textChanged, this, platform::Guarded([this] {
    ++generation_;  // what an earlier text finds is not shown any more
    pause_.start();
  }));
  connect(query_, &QLineEdit::returnPressed, this, platform::Guarded([this] {
    // The hits of what was typed last, then the one chosen.
    if (pause_.isActive()) {
      // The answer arrives later through a callback, so opening a hit now would take one found for
      // the earlier text. This Return only searches; the next one opens.
      pause_.stop();
      RunQuery();
      return;
    }
    OpenCurrent();
  }));
  connect(filter_, &QComboBox::currentIndexChanged, this, platform::Guarded([this] { RunQuery(); }));
  connect(results_, &QTreeWidget::itemActivated, this, platform::Guarded([this](QTreeWidgetItem* item) {
    // OpenCurrent falls back to the first hit when the row has no hit index, so without this test
    // activating a title row would open a hit the user did not choose.
    if (item != nullptr && item->data(0, kHitRole).isValid()) OpenCurrent();
  }));
  auto* close = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  connect(close, &QShortcut::activated, this, platform::Guarded([this] { this->close(); }));
  // The listener only hears of later changes; the call after it shows the state the indexer is
  // already in.
  listener_ = indexer_.AddListener([this] { ShowIndexState(); });
  ShowIndexState();
}

// The listener holds a plain pointer to this window and must be gone before the window is.
SearchAllTitlesWindow::~SearchAllTitlesWindow() { indexer_.RemoveListener(listener_); }

void SearchAllTitlesWindow::PlaceOverReader() {
  // Centred on the reader's window, inside the screen the reader is on;
  // the frame is taken to be as wide as the reader's.
  const QSize frame = readerWindow_->frameGeometry().size() - readerWindow_->size();
  QRect place(QPoint(0, 0), size() + frame);
  place.moveCenter(readerWindow_->frameGeometry().center());
  if (const QScreen* screen = readerWindow_->screen()) {
    const QRect available = screen->availableGeometry();
    // Right and bottom are limited first, left and top last, so a window larger than the screen
    // keeps its top left corner in view. On a screen 1000 wide starting at 0, a window 1200 wide
    // is first moved to left -200, then back to 0.
    place.moveRight(std::min(place.right(), available.right()));
    place.moveBottom(std::min(place.bottom(), available.bottom()));
    place.moveLeft(std::max(place.left(), available.left()));
    place.moveTop(std::max(place.top(), available.top()));
  }
  move(place.topLeft());
}

void SearchAllTitlesWindow::Present(const std::vector<std::string>& folders) {
  FillFilter(folders);
  // A window already open stays where the user has put it.
  if (!isVisible()) PlaceOverReader();
  show();
  raise();
  activateWindow();
  query_->setFocus();
  query_->selectAll();
  indexer_.UpdateNotes();  // notes written since the last look are found
}

void SearchAllTitlesWindow::FillFilter(const std::vector<std::string>& folders) {
  // Clearing and refilling the box changes its current index; unblocked, that would run queries
  // while filters_ is only partly filled.
  const QSignalBlocker quiet(filter_);
  const QString was = filter_->currentText();
  filter_->clear();
  filters_.clear();
  filter_->addItem("All titles");
  // Each addItem is paired with one push_back in the same order, because Options uses the box's
  // index to look up filters_.
  filters_.push_back({});
  // The title read, when it has an ID to name it by (the index keeps the
  // titles' IDs).
  if (CTitle* title = frame_.Title(); title != nullptr && title->GetTitleId() != 0) {
    filter_->addItem("This title: " + QString::fromStdU16String(title->GetName()));
    filters_.push_back({title->GetTitleId(), {}, false});
  }
  for (const std::string& folder : folders) {
    filter_->addItem("Folder: " + FromUtf8(folder));
    filters_.push_back({std::nullopt, folder, false});
  }
  filter_->addItem("Notes only");
  filters_.push_back({std::nullopt, {}, true});
  // The choice is carried over by its text, as positions shift with the title being read and the
  // folders. An entry that is no longer there gives -1, and the box goes back to "All titles".
  const int again = filter_->findText(was);
  filter_->setCurrentIndex(again < 0 ? 0 : again);
}

SearchOptions SearchAllTitlesWindow::Options() const {
  SearchOptions options;
  options.limit = kSearchAllTitlesLimit;
  const int i = filter_->currentIndex();
  // With nothing selected the index is -1, and the options keep their defaults apart from the
  // limit.
  if (i >= 0 && static_cast<size_t>(i) < filters_.size()) {
    options.titleId = filters_[static_cast<size_t>(i)].titleId;
    options.folder = filters_[static_cast<size_t>(i)].folder;
    options.notesOnly = filters_[static_cast<size_t>(i)].notesOnly;
  }
  return options;
}

void SearchAllTitlesWindow::RunQuery() {
  // A call that does not come from the timer would otherwise be followed by a second, identical
  // run.
  pause_.stop();
  // Raised before the test for an empty query, so that an answer still on its way cannot refill a
  // list that has just been cleared.
  const int generation = ++generation_;
  const std::string query = query_->text().trimmed().toStdString();
  if (query.empty()) {
    Show({}, {});
    return;
  }
  QPointer<SearchAllTitlesWindow> self(this);
  indexer_.Search(query, Options(), [self, generation](const std::vector<SearchHit>& hits, const std::string& error) {
    // self is null once the window has been destroyed. If query 5 is out and the user types again,
    // generation_ becomes 6 and the answer to 5 is dropped.
    if (self && generation == self->generation_) self->Show(hits, error);
  });
}

void SearchAllTitlesWindow::Show(const std::vector<SearchHit>& hits, const std::string& error) {
  hits_ = hits;
  results_->clear();
  // The message takes the place of the count, and the tree stays empty.
  if (!error.empty()) {
    status_->setText(FromUtf8(error));
    return;
  }
  // The groups hold indexes into hits_, which keeps the order of the answer. A row's place in the
  // tree therefore does not tell its hit; kHitRole does.
  const std::vector<SearchGroup> groups = GroupHitsByTitle(hits_);
  for (const SearchGroup& g : groups) {
    auto* top = new QTreeWidgetItem(results_);
    top->setText(0, FromUtf8(g.title) + "  (" + QString::number(g.hits.size()) + ")");
    QFont bold = top->font(0);
    bold.setBold(true);
    top->setFont(0, bold);
    for (const size_t index : g.hits) {
      const SearchHit& h = hits_[index];
      auto* row = new QTreeWidgetItem(top);
      QString chapter = FromUtf8(h.chapterName);
      if (h.kind == SearchKind::kAnnotation) chapter = "Annotation";
      if (h.kind == SearchKind::kBookmark) chapter = "Bookmark " + chapter;
      // HitDelegate does not paint this text, but the row's size hint and the tree's keyboard
      // search still use it.
      row->setText(0, chapter + "  " + FromUtf8(h.snippet));
      row->setData(0, kHitRole, static_cast<qulonglong>(index));
      row->setData(0, kChapterRole, chapter);
      row->setData(0, kSnippetRole, FromUtf8(h.snippet));
    }
  }
  results_->expandAll();
  if (results_->topLevelItemCount() > 0 && results_->topLevelItem(0)->childCount() > 0) {
    // Makes the first hit current, so that Return opens it without a row being picked.
    results_->setCurrentItem(results_->topLevelItem(0)->child(0));
  }
  if (hits_.empty()) {
    // An empty query also arrives here without hits; it leaves the line blank instead of reporting
    // a failed search.
    status_->setText(query_->text().trimmed().isEmpty() ? QString() : QString("No passages found"));
  } else {
    QString text = QString::number(hits_.size()) + (hits_.size() == 1 ? " passage in " : " passages in ") +
                   QString::number(groups.size()) + (groups.size() == 1 ? " title" : " titles");
    // A full answer may have been cut off at the limit: 200 hits in 12 titles read "200 passages
    // in 12 titles (the best shown)".
    if (static_cast<int>(hits_.size()) >= kSearchAllTitlesLimit) text += " (the best shown)";
    status_->setText(text);
  }
}

void SearchAllTitlesWindow::OpenCurrent() {
  const QTreeWidgetItem* item = results_->currentItem();
  size_t index = 0;
  if (item != nullptr && item->data(0, kHitRole).isValid()) index = item->data(0, kHitRole).toULongLong();
  // Also covers an empty list, where the fallback index 0 is not below the size 0.
  if (index >= hits_.size()) return;
  OpenHit(hits_[index]);
}

void SearchAllTitlesWindow::OpenHit(const SearchHit& hit) {
  reader::LibraryHitPlace place;
  place.file = hit.file;
  place.titleName = platform::Utf8ToUtf16(hit.title);
  place.chapterName = platform::Utf8ToUtf16(hit.chapterName);
  place.chapter = hit.chapter;
  place.position = hit.position;
  // Only a hit in a chapter's text passes on the words to find there; for annotations and
  // bookmarks hitText stays as constructed.
  if (hit.kind == SearchKind::kChapter) place.hitText = platform::Utf8ToUtf16(MarkedHitText(hit.snippet));
  bool shown = false;
  try {
    shown = reader::ShowLibraryHit(frame_, place);
  } catch (const TitleOpenFailure& e) {
    // After a failure this window stays in front, since the reader is raised only once the hit is
    // shown.
    frame_.Ui().ReportError(e.what());
    return;
  }
  if (!shown) {
    frame_.Ui().ReportError("\"" + hit.title + "\" is not in the list of titles.");
    return;
  }
  if (readerWindow_) {
    readerWindow_->raise();
    readerWindow_->activateWindow();
  }
  frame_.ActivateView();
}

void SearchAllTitlesWindow::ShowIndexState() {
  const LibraryIndexer::State& s = indexer_.Current();
  // Until the total is known to be above zero there is no count to show, only that indexing is
  // going on.
  progress_->setText(s.indexing && s.total > 0 ? FromUtf8(IndexingProgressText(s.done, s.total))
                     : s.indexing               ? QString("Indexing...")
                                                : QString());
  QStringList lines;
  if (!s.problem.empty()) lines << FromUtf8(s.problem);
  for (const std::string& n : s.notices) lines << FromUtf8(n);
  notices_->setText(lines.join('\n'));
  // Hidden when empty, so that the label takes no room in the layout.
  notices_->setVisible(!lines.isEmpty());
  // What an update added is searched for again.
  if (s.runs != runsSeen_) {
    // Taken over even when no query follows. The constructor's call finds the window still hidden,
    // so it only records the runs made so far.
    runsSeen_ = s.runs;
    if (isVisible() && !query_->text().trimmed().isEmpty()) RunQuery();
  }
}

}  // namespace quorvel
