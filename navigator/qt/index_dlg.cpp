/*
 * Builds the dialog's widgets and turns their signals into calls on two models: the dialog's own,
 * which holds the find text and the choice, and the list control's, which loads and searches the
 * list. ShowEntry switches between the tree and the list page. Typing, the letter buttons and Del
 * all reach the search through the find box's text signal. Choosing and cancelling both set
 * ended_, so a choice that comes in later has no effect.
 */
#include "navigator/qt/index_dlg.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include "platform/qt/entry_guard.h"

namespace quorvel {

CIndexDlg::CIndexDlg(CTitle& title, const std::u16string& preset, ContentsTreeMaker makeTree,
                     FavoriteRemover remove, QWidget* parent)
    : QDialog(parent), model_(title, preset), makeTree_(std::move(makeTree)), remove_(std::move(remove)) {
  setWindowTitle(kIndexDialogCaption);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(4, 4, 4, 4);
  layout->setSpacing(4);

  auto* top = new QHBoxLayout;
  chooser_ = new QComboBox(this);
  for (const std::u16string& entry : model_.Chooser()) chooser_->addItem(QString::fromStdU16String(entry));
  top->addWidget(chooser_, 1);
  auto* close = new QToolButton(this);
  close->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
  close->setToolTip("Close");
  close->setAutoRaise(true);
  top->addWidget(close);
  layout->addLayout(top);

  stack_ = new QStackedWidget(this);
  layout->addWidget(stack_, 1);
  listPage_ = new QWidget(stack_);
  auto* listLayout = new QVBoxLayout(listPage_);
  listLayout->setContentsMargins(0, 0, 0, 0);
  list_ = new CIndexListCtrl(title, listPage_);
  listLayout->addWidget(list_, 1);
  auto* findRow = new QHBoxLayout;
  findRow->addWidget(new QLabel("Find:", listPage_));
  find_ = new QLineEdit(listPage_);
  findRow->addWidget(find_, 1);
  listLayout->addLayout(findRow);
  auto* letters = new QGridLayout;
  letters->setSpacing(1);
  for (int k = 0; k < 26; ++k) {
    const char16_t letter = static_cast<char16_t>(u'A' + k);
    auto* button = new QPushButton(QString(QChar(letter)), listPage_);
    button->setFocusPolicy(Qt::NoFocus);
    // Push buttons in a QDialog are auto-default, so Return in the find box would otherwise also
    // click one of them.
    button->setAutoDefault(false);
    button->setMinimumWidth(10);
    button->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    // Nine buttons to a row: Z, with k = 25, lands in row 2, column 7, which leaves column 8 for
    // Del.
    letters->addWidget(button, k / 9, k % 9);
    connect(button, &QPushButton::clicked, this, platform::Guarded([this, letter] { PressLetter(letter); }));
  }
  auto* del = new QPushButton("Del", listPage_);
  del->setFocusPolicy(Qt::NoFocus);
  del->setAutoDefault(false);
  del->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
  letters->addWidget(del, 2, 8);
  connect(del, &QPushButton::clicked, this, platform::Guarded([this] { PressDel(); }));
  listLayout->addLayout(letters);
  stack_->addWidget(listPage_);

  connect(close, &QToolButton::clicked, this, &CIndexDlg::reject);
  connect(find_, &QLineEdit::textChanged, this, platform::Guarded([this](const QString& text) {
    model_.SetFindText(text.toStdU16String());
    list_->StartFind(model_.FindText());
  }));
  // Return in the box chooses the entry the prefix reached.
  connect(find_, &QLineEdit::returnPressed, this, platform::Guarded([this] { OpenSelected(); }));
  list_->onOpened = [this] { OpenSelected(); };
  list_->onRemoveRequested = [this] { RemoveSelected(); };
  // activated is emitted for the user's choices only, so the setCurrentIndex calls here and in
  // ShowEntry do not trigger it; the constructor therefore calls ShowEntry itself.
  connect(chooser_, &QComboBox::activated, this, platform::Guarded([this](int k) { ShowEntry(k); }));

  resize(300, 420);
  chooser_->setCurrentIndex(model_.InitialEntry());
  ShowEntry(model_.InitialEntry());
}

// The child widgets are deleted in QWidget's destructor, after this class's members have gone, so
// the workers are ended here while both still exist.
CIndexDlg::~CIndexDlg() { list_->Model().StopWorkers(); }

void CIndexDlg::ShowEntry(int k) {
  if (k < 0 || k >= chooser_->count()) return;
  if (chooser_->currentIndex() != k) chooser_->setCurrentIndex(k);
  if (IndexDialogModel::ShowsContents(k)) {
    // The tree is made on the first visit and then reused; without one the stack keeps the page it
    // shows.
    if (tree_ == nullptr && makeTree_) {
      tree_ = makeTree_(stack_, [this](uint16_t chapter) { ContentsChosen(chapter); });
      if (tree_ != nullptr) stack_->addWidget(tree_);
    }
    list_->Model().StopWorkers();
    if (tree_ != nullptr) {
      stack_->setCurrentWidget(tree_);
      tree_->setFocus();
    }
    return;
  }
  stack_->setCurrentWidget(listPage_);
  list_->LoadList(model_.ListName(k), model_.IsFavorites(k));
  // Blocked so that clearing the box does not start a search on the list just loaded. The text
  // slot does not run either, so the model's find text is cleared by hand.
  const QSignalBlocker block(find_);
  find_->clear();
  model_.SetFindText({});
  list_->setFocus();
}

void CIndexDlg::PressLetter(char16_t letter) {
  // setText emits textChanged, which starts the search: with "ab" in the box, pressing C gives
  // "abc" and searches for that.
  find_->setText(find_->text() + QChar(letter).toLower());
  find_->setCursorPosition(find_->text().size());
  find_->setFocus();
}

void CIndexDlg::PressDel() {
  QString text = find_->text();
  if (!text.isEmpty()) text.chop(1);
  find_->setText(text);
  find_->setCursorPosition(text.size());
  find_->setFocus();
}

void CIndexDlg::OpenSelected() {
  // A double tap can call this twice, from the press and from the double-click event; the second
  // call stops here.
  if (ended_) return;
  // A refused choice returns before anything has changed, so the dialog stays open with its
  // workers running.
  if (!model_.ChooseEntry(chooser_->currentIndex(), list_->Model())) return;
  ended_ = true;
  list_->Model().StopWorkers();
  accept();
}

void CIndexDlg::ContentsChosen(uint16_t chapter) {
  if (ended_ || !IndexDialogModel::ShowsContents(chooser_->currentIndex())) return;
  if (!model_.ChooseChapter(0, chapter)) return;
  ended_ = true;
  accept();
}

void CIndexDlg::RemoveSelected() {
  if (!remove_) return;
  const int64_t index = list_->Model().Selected();
  list_->Model().StopWorkers();
  if (remove_(index)) {
    const int k = chooser_->currentIndex();
    list_->LoadList(model_.ListName(k), model_.IsFavorites(k));
  } else {
    // Stopping the workers may have cut a page short, so a list that did not change is painted
    // again.
    list_->Model().Repaint();
  }
}

void CIndexDlg::reject() {
  platform::Guard([&] {
    list_->Model().StopWorkers();
    ended_ = true;
    QDialog::reject();
  });
}

}  // namespace quorvel
