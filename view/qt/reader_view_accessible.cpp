/*
 * Presents the page of a reader view to screen readers as a read-only document whose children are
 * the links on it. Qt asks the factory for the client area's object, which keeps a copy of the
 * page's text and reads it again once the widget's page generation has moved on. Links hold only
 * an index into that copy and are made when asked for. After a change, the new text is compared
 * with the text last told, the old links are dropped and the events are sent. The factory has to
 * be installed before Qt first asks for the client area's interface.
 */
#include "view/qt/reader_view_accessible.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPointer>
#include <QWidget>
#include <algorithm>
#include <map>

#include "platform/qt/entry_guard.h"
#include "view/qt/reader_view_widget.h"
#include "view/reader/page_text.h"

namespace quorvel::reader {
namespace {

// platform::Rect holds edges and QRect a size: left 10 and right 110 become x 10 and width 100.
QRect ToQRect(const platform::Rect& r) { return QRect(r.left, r.top, r.Width(), r.Height()); }

// The page as the empty view shows it: the widget's text, its lines split
// at the line breaks.
PageText EmptyPage(const QString& empty) {
  // "ab\ncd" has its break at index 2 and gives the starts 0 and 3. A break at the very end starts
  // no further line, so "ab\n" gives only 0, and an empty text still has one line.
  PageText page;
  page.text = empty.toStdU16String();
  page.lineStarts.push_back(0);
  for (size_t i = 0; i < page.text.size(); ++i) {
    if (page.text[i] == u'\n' && i + 1 < page.text.size()) page.lineStarts.push_back(static_cast<int>(i + 1));
  }
  return page;
}

// One listener for the whole process; while it is set, events go to it instead of to Qt.
PageAnnouncementListener listener = nullptr;

// The events live on the caller's stack, so a listener must not keep the pointer after it returns.
void Send(QAccessibleEvent& event) {
  if (listener != nullptr) {
    listener(&event);
  } else {
    QAccessible::updateAccessibility(&event);
  }
}

class PageAccessible;

// One link shown on the page: a child of the page with a press action.
// It stands for the page's link at its index, whatever the page shows
// now; the page drops its children when its text changes.
class LinkAccessible : public QAccessibleInterface,
                       public QAccessibleActionInterface,
                       public QAccessibleHyperlinkInterface {
 public:
  // The page is held by reference and has to outlive the link; PageAccessible drops its links in
  // its destructor.
  LinkAccessible(PageAccessible& page, int index) : page_(page), index_(index) {}

  bool isValid() const override;
  // No QObject stands behind a link, so Qt knows it only by the id that child() gets when
  // registering it.
  QObject* object() const override { return nullptr; }
  QWindow* window() const override;
  QAccessibleInterface* parent() const override;
  QAccessibleInterface* child(int) const override { return nullptr; }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  QString text(QAccessible::Text t) const override;
  void setText(QAccessible::Text, const QString&) override {}
  QRect rect() const override;
  QAccessible::Role role() const override { return QAccessible::Link; }
  QAccessible::State state() const override;
  // Each base lies at its own address inside the object, so the pointer has to be cast to the
  // exact interface before it becomes a void*.
  void* interface_cast(QAccessible::InterfaceType type) override {
    if (type == QAccessible::ActionInterface) return static_cast<QAccessibleActionInterface*>(this);
    if (type == QAccessible::HyperlinkInterface) return static_cast<QAccessibleHyperlinkInterface*>(this);
    return nullptr;
  }

  // QAccessibleActionInterface
  QStringList actionNames() const override { return {pressAction()}; }
  void doAction(const QString& name) override;
  QStringList keyBindingsForAction(const QString&) const override { return {}; }

  // QAccessibleHyperlinkInterface
  QString anchor() const override { return text(QAccessible::Name); }
  QString anchorTarget() const override;
  int startIndex() const override;
  int endIndex() const override;

 private:
  const PageText::Link* Link() const;

  PageAccessible& page_;
  int index_;
};

// The client area of a reader view: a read-only document over the page.
class PageAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
 public:
  // Reads the page at once, so the first Announce compares with the page as it was now and not
  // with an empty text.
  explicit PageAccessible(ReaderViewWidget& owner)
      : QAccessibleWidget(owner.ClientArea(), QAccessible::Document), owner_(&owner) {
    announced_ = Page().text;
    announcedName_ = text(QAccessible::Name);
  }
  ~PageAccessible() override { DropChildren(); }

  bool isValid() const override { return QAccessibleWidget::isValid() && owner_ != nullptr; }
  // The page shown now (read again after each change the widget counts).
  const PageText& Page() const;
  CReaderView* View() const { return owner_ != nullptr ? owner_->View() : nullptr; }
  QPoint Origin() const { return widget()->mapToGlobal(QPoint(0, 0)); }
  void PressLink(int index);
  void Announce();

  QString text(QAccessible::Text t) const override;
  QAccessible::State state() const override;
  int childCount() const override { return static_cast<int>(Page().links.size()); }
  QAccessibleInterface* child(int index) const override;
  int indexOfChild(const QAccessibleInterface* child) const override;
  QAccessibleInterface* childAt(int x, int y) const override;
  void* interface_cast(QAccessible::InterfaceType type) override {
    if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
  }

  // The page's actions: the widget's own, and paging.
  QStringList actionNames() const override;
  void doAction(const QString& name) override;

  // QAccessibleTextInterface: the reading place is the caret and the
  // selection; the user cannot move them from here.
  void selection(int index, int* start, int* end) const override;
  int selectionCount() const override { return Page().hit ? 1 : 0; }
  void addSelection(int, int) override {}
  void removeSelection(int) override {}
  void setSelection(int, int, int) override {}
  int cursorPosition() const override { return Page().hit ? Page().hit->first : 0; }
  void setCursorPosition(int) override {}
  QString text(int start, int end) const override;
  int characterCount() const override { return static_cast<int>(Page().text.size()); }
  QString textBeforeOffset(int offset, QAccessible::TextBoundaryType type, int* start, int* end) const override;
  QString textAfterOffset(int offset, QAccessible::TextBoundaryType type, int* start, int* end) const override;
  QString textAtOffset(int offset, QAccessible::TextBoundaryType type, int* start, int* end) const override;
  // A character's rectangle is its line's: the view measures no single
  // character for this.
  QRect characterRect(int offset) const override;
  // The first character of the line at the point, or -1 off the lines.
  int offsetAtPoint(const QPoint& point) const override;
  void scrollToSubstring(int, int) override {}
  // Reports one run without attributes, from offset (a negative one counts as 0) to the end of the
  // text.
  QString attributes(int offset, int* start, int* end) const override {
    *start = std::max(0, offset);
    *end = characterCount();
    return {};
  }

 private:
  // The page line (start, end) next to the one holding offset (step -1
  // before, 0 at, 1 after); none out of range.
  QString LineText(int offset, int step, int* start, int* end) const;
  void DropChildren();

  // Turns null when the widget is deleted; isValid(), View() and Page() check for that.
  QPointer<ReaderViewWidget> owner_;
  mutable PageText page_;
  // Starts at the largest value so that the first Page() call reads the page even when the
  // widget's count is 0.
  mutable uint64_t pageGeneration_ = ~uint64_t{0};
  // Ids of the links made so far, by their index on the page. Qt's registry owns the objects, so
  // they are deleted through it.
  mutable std::map<int, QAccessible::Id> children_;
  // The text and name a screen reader was last told.
  mutable std::u16string announced_;
  mutable QString announcedName_;
};

// ---- the link ----

const PageText::Link* LinkAccessible::Link() const {
  // Looked up on each call, because the page may have fewer links than when this object was made.
  // The pointer leads into the page's copy and must not be kept past the next reading.
  const auto& links = page_.Page().links;
  return index_ >= 0 && index_ < static_cast<int>(links.size()) ? &links[index_] : nullptr;
}

bool LinkAccessible::isValid() const { return page_.isValid() && Link() != nullptr; }
QWindow* LinkAccessible::window() const { return page_.window(); }
QAccessibleInterface* LinkAccessible::parent() const { return &page_; }

QString LinkAccessible::text(QAccessible::Text t) const {
  const PageText::Link* link = Link();
  if (link == nullptr || t != QAccessible::Name) return {};
  return page_.text(link->begin, link->end);
}

QRect LinkAccessible::rect() const {
  const PageText::Link* link = Link();
  if (link == nullptr) return {};
  const PageText& page = page_.Page();
  // A link that runs over several lines is placed on the line where it begins. The rectangle is
  // that whole line's, so two links beginning on one line share it.
  const int line = page.LineOf(link->begin);
  // A page can have lines but no bands: EmptyPage fills in none.
  if (line >= static_cast<int>(page.lineBands.size())) return {};
  return ToQRect(page.lineBands[line]).translated(page_.Origin());
}

QAccessible::State LinkAccessible::state() const {
  QAccessible::State s;
  s.linked = true;
  s.readOnly = true;
  return s;
}

void LinkAccessible::doAction(const QString& name) {
  if (name == pressAction()) page_.PressLink(index_);
}

QString LinkAccessible::anchorTarget() const {
  const PageText::Link* link = Link();
  const CReaderView* view = page_.View();
  if (link == nullptr || view == nullptr || view->Chapter() == nullptr) return {};
  // link->index counts the chapter's links, while index_ counts those on the page: if two links
  // come before the page, its link 0 is the chapter's link 2.
  const CLinkRec& rec = view->Chapter()->links[link->index];
  // A web link names its address; the others the place they lead to.
  return QString::fromStdString(rec.kind == 3 ? rec.targetTitle : rec.targetName);
}

int LinkAccessible::startIndex() const { return Link() != nullptr ? Link()->begin : -1; }
int LinkAccessible::endIndex() const { return Link() != nullptr ? Link()->end : -1; }

// ---- the page ----

const PageText& PageAccessible::Page() const {
  // With the widget gone the copy is emptied, so later questions get an empty page instead of an
  // old one.
  if (owner_ == nullptr) {
    page_ = PageText();
    return page_;
  }
  if (pageGeneration_ == owner_->PageGeneration()) return page_;
  // Noted before the reading, so a reading that fails is not tried again until the widget counts
  // another change.
  pageGeneration_ = owner_->PageGeneration();
  // Asked from outside the program: a failure keeps the page read before.
  platform::Guard([&] {
    const CReaderView* view = owner_->View();
    page_ = view != nullptr && view->HasChapter() ? ShownPageText(*view) : EmptyPage(owner_->EmptyText());
  });
  // Unheard, a change is not announced later: the next announcement starts
  // from the page as it is now.
  if (!PageAnnouncementsHeard()) {
    announced_ = page_.text;
    announcedName_ = text(QAccessible::Name);
  }
  return page_;
}

QString PageAccessible::text(QAccessible::Text t) const {
  const CReaderView* view = View();
  const bool chapter = view != nullptr && view->HasChapter();
  switch (t) {
    case QAccessible::Name:
      return chapter ? QString::fromStdU16String(view->HeaderText()) : QStringLiteral("Page");
    case QAccessible::Description:
      return chapter ? QString::fromStdU16String(view->TitleName()) : QString();
    default:
      return QAccessibleWidget::text(t);
  }
}

QAccessible::State PageAccessible::state() const {
  QAccessible::State s = QAccessibleWidget::state();
  s.readOnly = true;
  s.multiLine = true;
  return s;
}

// Makes the link on the first request; the same index then gives the same object until
// DropChildren. The const_cast is needed because Qt's child() is const while a link can press
// through its page.
QAccessibleInterface* PageAccessible::child(int index) const {
  if (index < 0 || index >= childCount()) return nullptr;
  auto found = children_.find(index);
  if (found == children_.end()) {
    auto* link = new LinkAccessible(*const_cast<PageAccessible*>(this), index);
    found = children_.emplace(index, QAccessible::registerAccessibleInterface(link)).first;
  }
  return QAccessible::accessibleInterface(found->second);
}

// Only links already made can be found, which is enough, since a caller can hold no others.
int PageAccessible::indexOfChild(const QAccessibleInterface* child) const {
  for (const auto& [index, id] : children_) {
    if (QAccessible::accessibleInterface(id) == child) return index;
  }
  return -1;
}

// x and y are screen coordinates, as are the links' rectangles. Where two links share a line's
// rectangle, the first one is returned.
QAccessibleInterface* PageAccessible::childAt(int x, int y) const {
  for (int i = 0; i < childCount(); ++i) {
    QAccessibleInterface* link = child(i);
    if (link != nullptr && link->rect().contains(x, y)) return link;
  }
  return nullptr;
}

// Deletes the link objects themselves, so pointers handed out earlier are no longer valid.
void PageAccessible::DropChildren() {
  for (const auto& [index, id] : children_) QAccessible::deleteAccessibleInterface(id);
  children_.clear();
}

void PageAccessible::PressLink(int index) {
  const PageText& page = Page();
  if (index < 0 || index >= static_cast<int>(page.links.size()) || View() == nullptr) return;
  // Copied out before the press: following the link can change the page, and page refers to the
  // stored copy that a new reading overwrites.
  const size_t link = page.links[index].index;
  CReaderView* view = View();
  platform::Guard([&] { view->OnLinkPress(link); });
}

QStringList PageAccessible::actionNames() const {
  QStringList names = QAccessibleWidget::actionNames();
  // Paging is offered only with a chapter shown; doAction makes the same check.
  if (View() != nullptr && View()->HasChapter()) names << nextPageAction() << previousPageAction();
  return names;
}

void PageAccessible::doAction(const QString& name) {
  CReaderView* view = View();
  if (view != nullptr && view->HasChapter() && (name == nextPageAction() || name == previousPageAction())) {
    // Goes through the key handler, so these actions do what the Page Down and Page Up keys do.
    const ReaderKey key = name == nextPageAction() ? ReaderKey::kPageDown : ReaderKey::kPageUp;
    platform::Guard([&] { view->OnKeyDown(key, false); });
    return;
  }
  QAccessibleWidget::doAction(name);
}

void PageAccessible::selection(int index, int* start, int* end) const {
  const PageText& page = Page();
  // There is at most one selection, number 0, as selectionCount() says; any other index gets the
  // empty range 0 to 0.
  if (index != 0 || !page.hit) {
    *start = *end = 0;
    return;
  }
  *start = page.hit->first;
  *end = page.hit->second;
}

QString PageAccessible::text(int start, int end) const {
  const std::u16string& all = Page().text;
  // start is clamped first and end then to no less than start: with 10 characters, (8, 20) gives 8
  // to 10 and (5, 2) gives an empty text.
  start = std::clamp(start, 0, static_cast<int>(all.size()));
  end = std::clamp(end, start, static_cast<int>(all.size()));
  return QString::fromStdU16String(all.substr(start, end - start));
}

QString PageAccessible::LineText(int offset, int step, int* start, int* end) const {
  const PageText& page = Page();
  *start = *end = -1;
  // An offset equal to the character count is let through, since a caret can stand behind the last
  // character.
  if (offset < 0 || offset > characterCount() || page.LineCount() == 0) return {};
  const int line = page.LineOf(offset) + step;
  if (line < 0 || line >= page.LineCount()) return {};
  std::tie(*start, *end) = page.LineRange(line);
  return text(*start, *end);
}

QString PageAccessible::textBeforeOffset(int offset, QAccessible::TextBoundaryType type, int* start,
                                         int* end) const {
  // Lines are answered from the page as laid out; for other boundaries, such as words, Qt's
  // default works on the page's text. The two methods below do the same.
  if (type == QAccessible::LineBoundary) return LineText(offset, -1, start, end);
  return QAccessibleTextInterface::textBeforeOffset(offset, type, start, end);
}

QString PageAccessible::textAfterOffset(int offset, QAccessible::TextBoundaryType type, int* start,
                                        int* end) const {
  if (type == QAccessible::LineBoundary) return LineText(offset, 1, start, end);
  return QAccessibleTextInterface::textAfterOffset(offset, type, start, end);
}

QString PageAccessible::textAtOffset(int offset, QAccessible::TextBoundaryType type, int* start, int* end) const {
  if (type == QAccessible::LineBoundary) return LineText(offset, 0, start, end);
  return QAccessibleTextInterface::textAtOffset(offset, type, start, end);
}

QRect PageAccessible::characterRect(int offset) const {
  const PageText& page = Page();
  // Unlike in LineText, an offset equal to the count is refused: there is no character there to
  // place.
  if (offset < 0 || offset >= characterCount()) return {};
  const int line = page.LineOf(offset);
  if (line >= static_cast<int>(page.lineBands.size())) return {};
  return ToQRect(page.lineBands[line]).translated(Origin());
}

int PageAccessible::offsetAtPoint(const QPoint& point) const {
  const PageText& page = Page();
  const QPoint local = point - Origin();
  for (int line = 0; line < static_cast<int>(page.lineBands.size()); ++line) {
    const platform::Rect& band = page.lineBands[line];
    // The top belongs to the band and the bottom does not: with bands 0 to 20 and 20 to 40, y 20
    // is on the second line. x is not looked at.
    if (local.y() >= band.top && local.y() < band.bottom) return page.LineRange(line).first;
  }
  return -1;
}

void PageAccessible::Announce() {
  const PageText& page = Page();
  if (page.text != announced_) {
    // The links stand for places in the old text, so they go before anyone is told of the new one.
    DropChildren();
    // Sent as one replacement of the whole text from position 0, so it has to be made while
    // announced_ still holds the old text.
    QAccessibleTextUpdateEvent update(widget(), 0, QString::fromStdU16String(announced_),
                                      QString::fromStdU16String(page.text));
    // Stored before sending, so a call that comes back here while the event is handled finds
    // nothing new.
    announced_ = page.text;
    Send(update);
    // Follows the text event because the position counts characters of the new text.
    QAccessibleTextCursorEvent cursor(widget(), cursorPosition());
    Send(cursor);
  }
  // Checked apart from the text: paging within a chapter can change the text and keep the name.
  if (const QString name = text(QAccessible::Name); name != announcedName_) {
    announcedName_ = name;
    QAccessibleEvent renamed(widget(), QAccessible::NameChanged);
    Send(renamed);
  }
}

// Qt offers each object it needs an interface for. Null for all but a reader view's client area
// lets Qt go on to its other factories; other children of the view fail the comparison with
// ClientArea().
QAccessibleInterface* PageFactory(const QString& /*className*/, QObject* object) {
  auto* client = qobject_cast<QWidget*>(object);
  if (client == nullptr) return nullptr;
  auto* owner = dynamic_cast<ReaderViewWidget*>(client->parentWidget());
  if (owner == nullptr || owner->ClientArea() != client) return nullptr;
  return new PageAccessible(*owner);
}

}  // namespace

void InstallReaderViewAccessibility() {
  // The static's initializer runs once, so repeated calls do not install the factory again.
  static const bool installed = [] {
    QAccessible::installFactory(PageFactory);
    return true;
  }();
  (void)installed;
}

bool PageAnnouncementsHeard() { return listener != nullptr || QAccessible::isActive(); }

void ListenToPageAnnouncements(PageAnnouncementListener l) { listener = l; }

// The query makes the page object if there is none yet. A new one has already taken the present
// page as announced, so its first call here sends nothing; events begin with the next change.
void AnnouncePageChange(ReaderViewWidget& widget) {
  if (!PageAnnouncementsHeard()) return;
  if (auto* page = dynamic_cast<PageAccessible*>(QAccessible::queryAccessibleInterface(widget.ClientArea()))) {
    page->Announce();
  }
}

}  // namespace quorvel::reader
