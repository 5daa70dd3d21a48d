/*
 * Runs a modal dialog in which the widgets push text, bookmark choice and line moves into the
 * model, and the preview reads the chosen line back whenever it paints. The chapter's line starts
 * and markers go to the model before any widget exists. OK and Delete close the window only when
 * the model agrees. Leaving any other way is settled after the event loop, where a model still
 * open is cancelled before its result is returned.
 */
#include "notes/qt/annotation_dialog.h"

#include <QCheckBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/qt/entry_guard.h"
#include "platform/qt/qt_device_context.h"

namespace quorvel {
namespace {

// Three lines of the chapter around the chosen one on the page's
// background, the chosen one inverted, in a one-pixel frame of the page's
// text colour. The lines are painted first and the chosen band inverted
// after, so no line covers another's glyphs.
class Preview : public QWidget {
 public:
  Preview(AnnotationModel& model, IAnnotationChapter& chapter, QWidget* parent)
      : QWidget(parent), model_(model), chapter_(chapter) {
    setObjectName("preview");
    setFixedSize(chapter_.Width() + 2, 3 * chapter_.LineHeight() + 2);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(rect(), platform::ToQColor(chapter_.Background()));
    painter.setPen(platform::ToQColor(chapter_.Foreground()));
    painter.drawRect(0, 0, width() - 1, height() - 1);
    if (!chapter_.IsLaidOut()) return;
    // The lines stay inside the frame.
    painter.setClipRect(1, 1, width() - 2, height() - 2);
    platform::QtDeviceContext dc(painter);
    paintGuard_.Run([&] {
      const int chosen = model_.Line();
      const int lineHeight = chapter_.LineHeight();
      for (int i = chosen - 1; i <= chosen + 1; ++i) {
        if (i >= 0 && i < chapter_.LineCount()) chapter_.PaintLine(dc, i, 1 + (i - chosen + 1) * lineHeight);
      }
      if (chosen >= 0 && chosen < chapter_.LineCount()) {
        // This is the band the loop gave to i == chosen, so both places must use the same
        // arithmetic.
        dc.InvertRect({1, 1 + lineHeight, 1 + chapter_.Width(), 1 + 2 * lineHeight});
      }
    });
  }

 private:
  AnnotationModel& model_;
  IAnnotationChapter& chapter_;
  platform::DeferredGuard paintGuard_{this};
};

}  // namespace

int RunAnnotationDialog(AnnotationModel& model, IAnnotationChapter& chapter, CTitle& title, QWidget* parent) {
  if (chapter.IsLaidOut()) model.SetChapter(chapter.LineStarts(), chapter.MarkerOffsets(), chapter.AnnotationIds());
  std::u16string titleName, chapterName;
  // The chapter name is set only when the lookup succeeds; the title name is merely a by-product
  // of the call.
  if (title.GetChapterNames(model.Chapter(), titleName, chapterName)) model.SetChapterName(chapterName);

  QDialog dialog(parent);
  dialog.setWindowTitle(QString::fromStdU16String(kAnnotationDialogTitle));
  auto* note = new QPlainTextEdit(QString::fromStdU16String(model.Text()), &dialog);
  note->setObjectName("note");
  auto* preview = new Preview(model, chapter, &dialog);
  auto* up = new QPushButton("UP", &dialog);
  up->setObjectName("up");
  auto* down = new QPushButton("DOWN", &dialog);
  down->setObjectName("down");
  auto* addBookmark = new QCheckBox("Add Bookmark", &dialog);
  addBookmark->setObjectName("addBookmark");
  auto* remove = new QPushButton("Delete", &dialog);
  remove->setObjectName("delete");
  auto* ok = new QPushButton("OK", &dialog);
  ok->setObjectName("ok");
  auto* cancel = new QPushButton("X", &dialog);
  cancel->setObjectName("cancel");
  // Qt makes buttons in a dialog auto-default, so Enter could otherwise press one of them.
  for (QPushButton* b : {up, down, remove, ok, cancel}) b->setAutoDefault(false);

  auto* layout = new QVBoxLayout(&dialog);
  auto* top = new QHBoxLayout;
  top->addWidget(new QLabel("Note:"));
  top->addStretch();
  top->addWidget(cancel);
  layout->addLayout(top);
  layout->addWidget(note);
  layout->addWidget(new QLabel("Insert Where"));
  layout->addWidget(preview);
  auto* moves = new QHBoxLayout;
  moves->addWidget(up);
  moves->addWidget(down);
  moves->addStretch();
  layout->addLayout(moves);
  auto* bottom = new QHBoxLayout;
  if (model.IsNew()) {
    bottom->addWidget(addBookmark);
    // The button that does not apply is hidden because it is still a child of the dialog and,
    // outside the layout, would show in its corner.
    remove->hide();
  } else {
    bottom->addWidget(remove);
    addBookmark->hide();
  }
  bottom->addStretch();
  bottom->addWidget(ok);
  layout->addLayout(bottom);

  // The handlers capture locals by reference, which holds because exec() returns before those
  // locals go. Connecting after the box was filled keeps the initial text from arriving as an
  // edit.
  QObject::connect(note, &QPlainTextEdit::textChanged, &dialog,
                   platform::Guarded([&] { model.SetText(note->toPlainText().toStdU16String()); }));
  QObject::connect(addBookmark, &QCheckBox::toggled, &dialog,
                   platform::Guarded([&](bool on) { model.SetAddBookmark(on); }));
  QObject::connect(up, &QPushButton::clicked, &dialog, platform::Guarded([&] {
    model.Up();
    preview->update();
  }));
  QObject::connect(down, &QPushButton::clicked, &dialog, platform::Guarded([&] {
    model.Down();
    preview->update();
  }));
  QObject::connect(ok, &QPushButton::clicked, &dialog, platform::Guarded([&] {
    // When the model refuses, the dialog stays open with its contents.
    if (model.Ok()) dialog.accept();
  }));
  QObject::connect(remove, &QPushButton::clicked, &dialog, platform::Guarded([&] {
    if (model.Delete()) dialog.accept();
  }));
  QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
  dialog.exec();
  if (model.End() == DialogEnd::kOpen) model.Cancel();
  return model.Result();
}

}  // namespace quorvel
