/*
 * Runs three modal dialogs that keep their state in models and treat the widgets as views.
 * Handlers pass a change to the model and, where it can affect other widgets, refill them from the
 * model with signals blocked, so that a refill is not taken for user input. The dialogs nest:
 * Bookmarks opens the add dialog to edit an entry, and that one opens the categories dialog, each
 * through a callback handed to the model and with the outer dialog as parent.
 */
#include "notes/qt/bookmark_dialogs.h"

#include <QComboBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "notes/bookmark_texts.h"
#include "platform/qt/entry_guard.h"

namespace quorvel {
namespace {

QString Q(const std::u16string& text) { return QString::fromStdU16String(text); }

// Shows the items in a drop-down or list in the model's order and
// selection, with no signals while it does.
template <typename Widget>
void Show(Widget* widget, const BookmarkItemList& items) {
  // Clearing and filling move the current index; the first item added to an empty drop-down, for
  // one, becomes current. Unblocked, such passing values would reach the model as selections. The
  // blocker restores the previous state when it goes out of scope.
  const QSignalBlocker block(widget);
  widget->clear();
  for (const BookmarkItemList::Item& item : items.Items()) widget->addItem(Q(item.text));
  if constexpr (std::is_same_v<Widget, QComboBox>) {
    widget->setCurrentIndex(items.Selection());
  } else {
    widget->setCurrentRow(items.Selection());
    // A list keeps its current row and its highlighted rows apart, so having no selection means
    // resetting both.
    if (items.Selection() < 0) widget->clearSelection();
  }
}

// A name box whose whole text is selected when it is entered.
class SelectingLineEdit : public QLineEdit {
 public:
  using QLineEdit::QLineEdit;

 protected:
  void focusInEvent(QFocusEvent* event) override {
    QLineEdit::focusInEvent(event);
    // A mouse press that brings the focus places the cursor after this event and would drop a
    // selection made right here. The zero timer postpones it to the event loop, and passing this
    // as context cancels the call if the box is destroyed first.
    QTimer::singleShot(0, this, &QLineEdit::selectAll);
  }
};

// Makes a named button that Enter does not press by itself; a dialog that wants a default button
// sets it explicitly.
QPushButton* Button(const char* text, const char* name, QWidget* parent) {
  auto* button = new QPushButton(text, parent);
  button->setObjectName(name);
  button->setAutoDefault(false);
  return button;
}

}  // namespace

void RunAddBookmarkDialog(AddBookmarkModel& model, QWidget* parent) {
  QDialog dialog(parent);
  dialog.setWindowTitle(Q(model.WindowTitle()));
  auto* description = new QLineEdit(Q(model.Description()), &dialog);
  description->setObjectName("description");
  auto* note = new QPlainTextEdit(Q(model.Note()), &dialog);
  note->setObjectName("note");
  auto* category = new QComboBox(&dialog);
  category->setObjectName("category");
  Show(category, model.Categories());
  QPushButton* edit = Button("&Edit...", "edit", &dialog);
  QPushButton* ok = Button("OK", "ok", &dialog);
  // Enter in the description box presses OK, while in the note box it still starts a new line.
  ok->setDefault(true);
  QPushButton* cancel = Button("X", "cancel", &dialog);

  auto* layout = new QVBoxLayout(&dialog);
  auto* top = new QHBoxLayout;
  top->addWidget(new QLabel("Description:"));
  top->addStretch();
  top->addWidget(cancel);
  layout->addLayout(top);
  layout->addWidget(description);
  layout->addWidget(new QLabel("Note:"));
  layout->addWidget(note);
  layout->addWidget(new QLabel("Category:"));
  auto* row = new QHBoxLayout;
  row->addWidget(category, 1);
  row->addWidget(edit);
  layout->addLayout(row);
  layout->addWidget(ok);

  // The boxes and the drop-down were filled before these connections, so their opening values do
  // not come back to the model as edits.
  QObject::connect(description, &QLineEdit::textChanged, &dialog,
                   platform::Guarded([&](const QString& text) { model.SetDescription(text.toStdU16String()); }));
  QObject::connect(note, &QPlainTextEdit::textChanged, &dialog,
                   platform::Guarded([&] { model.SetNote(note->toPlainText().toStdU16String()); }));
  QObject::connect(category, &QComboBox::currentIndexChanged, &dialog,
                   platform::Guarded([&](int i) { model.SelectCategory(i); }));
  QObject::connect(edit, &QPushButton::clicked, &dialog, platform::Guarded([&] {
    model.EditCategories([&](BookmarkCategoriesModel& categories) { RunBookmarkCategoriesDialog(categories, &dialog); });
    // The nested dialog can add, rename or delete categories, so the drop-down is rebuilt,
    // selection included, from the model.
    Show(category, model.Categories());
  }));
  QObject::connect(ok, &QPushButton::clicked, &dialog, platform::Guarded([&] {
    if (model.Ok()) dialog.accept();
  }));
  QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
  dialog.exec();
  // The X button, Escape and the window's own close control all reject the dialog without telling
  // the model, so it is cancelled here.
  if (model.End() == DialogEnd::kOpen) model.Cancel();
}

void RunBookmarksDialog(BookmarksModel& model, QWidget* parent) {
  QDialog dialog(parent);
  dialog.setWindowTitle("Bookmarks");
  auto* books = new QComboBox(&dialog);
  books->setObjectName("books");
  auto* categories = new QComboBox(&dialog);
  categories->setObjectName("categories");
  auto* list = new QListWidget(&dialog);
  list->setObjectName("bookmarks");
  auto* note = new QPlainTextEdit(&dialog);
  note->setObjectName("note");
  note->setReadOnly(true);
  QPushButton* goTo = Button("&Go To", "goTo", &dialog);
  QPushButton* edit = Button("&Edit...", "edit", &dialog);
  QPushButton* remove = Button("&Delete", "delete", &dialog);
  QPushButton* close = Button("Close", "close", &dialog);

  auto* layout = new QVBoxLayout(&dialog);
  auto* filters = new QHBoxLayout;
  filters->addWidget(books);
  filters->addWidget(categories);
  layout->addLayout(filters);
  layout->addWidget(list, 2);
  layout->addWidget(note, 1);
  auto* buttons = new QHBoxLayout;
  for (QPushButton* b : {goTo, edit, remove, close}) buttons->addWidget(b);
  layout->addLayout(buttons);

  // Rewrites every widget that depends on the model, since one filter change can alter the list,
  // the note and the buttons together. It runs inside the signal handlers of the very widgets it
  // refills; the blocking in Show is what stops it from calling itself again.
  const auto refresh = [&] {
    Show(books, model.BookFilter());
    books->setEnabled(model.BookFilterEnabled());
    Show(categories, model.CategoryFilter());
    Show(list, model.Bookmarks());
    // Each bookmark on two lines: its description, then where it leads.
    for (int i = 0; i < list->count(); ++i) {
      // Show added the items in the model's order, so row i and bookmark i are the same entry.
      const QString place = Q(model.PlaceText(i));
      if (place.isEmpty()) continue;
      QListWidgetItem* item = list->item(i);
      // The signal block in Show has ended by now, but changing an item's text does not move the
      // current row, so no handler runs.
      item->setText(item->text() + "\n    " + place);
      item->setToolTip(place);
    }
    // A note within the limit is shown whole. The box is read-only, so the cut text never flows
    // back into the model.
    note->setPlainText(Q(model.Note().substr(0, kBookmarkNoteBoxLimit)));
    goTo->setEnabled(model.GoToEnabled());
    edit->setEnabled(model.EditEnabled());
    remove->setEnabled(model.DeleteEnabled());
  };
  // Shared by the double-click and the button: both act on the model's selection, not on the
  // clicked item, and a refusal leaves the dialog open.
  const auto goToSelected = platform::Guarded([&] {
    if (model.GoTo()) dialog.accept();
  });
  QObject::connect(books, &QComboBox::currentIndexChanged, &dialog, platform::Guarded([&](int i) {
    model.SelectBookFilter(i);
    refresh();
  }));
  QObject::connect(categories, &QComboBox::currentIndexChanged, &dialog, platform::Guarded([&](int i) {
    model.SelectCategoryFilter(i);
    refresh();
  }));
  QObject::connect(list, &QListWidget::currentRowChanged, &dialog, platform::Guarded([&](int i) {
    model.SelectBookmark(i);
    refresh();
  }));
  QObject::connect(list, &QListWidget::itemDoubleClicked, &dialog, goToSelected);
  QObject::connect(goTo, &QPushButton::clicked, &dialog, goToSelected);
  QObject::connect(remove, &QPushButton::clicked, &dialog, platform::Guarded([&] {
    model.Delete();
    refresh();
  }));
  QObject::connect(edit, &QPushButton::clicked, &dialog, platform::Guarded([&] {
    model.Edit([&](AddBookmarkModel& add) { RunAddBookmarkDialog(add, &dialog); });
    // Runs whether the nested dialog was accepted or cancelled.
    refresh();
  }));
  QObject::connect(close, &QPushButton::clicked, &dialog, platform::Guarded([&] {
    model.Close();
    dialog.accept();
  }));
  refresh();
  dialog.exec();
  if (model.End() == DialogEnd::kOpen) model.Close();
}

void RunBookmarkCategoriesDialog(BookmarkCategoriesModel& model, QWidget* parent) {
  QDialog dialog(parent);
  dialog.setWindowTitle("Bookmark Categories");
  auto* name = new SelectingLineEdit(&dialog);
  name->setObjectName("name");
  auto* list = new QListWidget(&dialog);
  list->setObjectName("list");
  QPushButton* add = Button("&Add", "add", &dialog);
  QPushButton* update = Button("&Update", "update", &dialog);
  QPushButton* remove = Button("&Delete", "delete", &dialog);
  QPushButton* done = Button("D&one", "done", &dialog);

  auto* layout = new QVBoxLayout(&dialog);
  layout->addWidget(name);
  auto* row = new QHBoxLayout;
  row->addWidget(list, 1);
  auto* buttons = new QVBoxLayout;
  for (QPushButton* b : {add, update, remove}) buttons->addWidget(b);
  buttons->addStretch();
  row->addLayout(buttons);
  layout->addLayout(row);
  layout->addWidget(done);

  const auto refresh = [&] {
    Show(list, model.Categories());
    // Setting the text moves the cursor to the end and clears the undo history, so the box is left
    // alone while it already matches the model, as when the user types in mid-word.
    if (name->text().toStdU16String() != model.Name()) {
      const QSignalBlocker block(name);
      name->setText(Q(model.Name()));
    }
    add->setEnabled(model.AddEnabled());
    update->setEnabled(model.UpdateEnabled());
    remove->setEnabled(model.DeleteEnabled());
  };
  QObject::connect(name, &QLineEdit::textChanged, &dialog, platform::Guarded([&](const QString& text) {
    model.SetName(text.toStdU16String());
    refresh();
  }));
  QObject::connect(list, &QListWidget::currentRowChanged, &dialog, platform::Guarded([&](int i) {
    model.SelectCategory(i);
    refresh();
  }));
  QObject::connect(add, &QPushButton::clicked, &dialog, platform::Guarded([&] {
    model.Add();
    refresh();
    // If the click took the focus to the button, this brings it back, and the box then selects its
    // whole text so that the next name typed replaces it.
    name->setFocus();
  }));
  QObject::connect(update, &QPushButton::clicked, &dialog, platform::Guarded([&] {
    model.Update();
    refresh();
  }));
  QObject::connect(remove, &QPushButton::clicked, &dialog, platform::Guarded([&] {
    model.Delete();
    refresh();
  }));
  QObject::connect(done, &QPushButton::clicked, &dialog, &QDialog::accept);
  refresh();
  // No model call follows, because each change was applied when its button was pressed; closing
  // the window in any way has the same effect as Done.
  dialog.exec();
}

}  // namespace quorvel
