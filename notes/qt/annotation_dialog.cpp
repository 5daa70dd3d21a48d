#include "notes/qt/annotation_dialog.h"

#include <QCheckBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <memory>
#include <new>

#include "platform/qt/entry_guard.h"
#include "platform/qt/qt_device_context.h"
#include "view/render/chapter_layout.h"
#include "view/render/layout.h"
#include "view/render/paint.h"

namespace quorvel {
namespace {

using render::LaidOutChapter;

// Three lines of the chapter around the chosen one, the chosen one
// inverted, in a one-pixel black frame.
class Preview : public QWidget {
 public:
  Preview(AnnotationModel& model, LaidOutChapter* chapter, render::Typography& typography, int width, QWidget* parent)
      : QWidget(parent), model_(model), chapter_(chapter), typography_(typography), width_(width) {
    setObjectName("preview");
    platform::QtDeviceContext measure(static_cast<QPaintDevice*>(nullptr));
    lineHeight_ = render::GetLineHeight(typography_, measure);
    setFixedSize(width_ + 2, 3 * lineHeight_ + 2);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    painter.setPen(Qt::black);
    painter.drawRect(0, 0, width() - 1, height() - 1);
    if (chapter_ == nullptr) return;
    platform::QtDeviceContext dc(painter);
    paintGuard_.Run([&] {
      const int chosen = model_.Line();
      for (int i = chosen - 1; i <= chosen + 1; ++i) {
        if (i < 0 || i >= render::GetLineCount(*chapter_)) continue;
        const int y = 1 + (i - chosen + 1) * lineHeight_;
        render::PaintOneLine(typography_, *chapter_, dc, i, 1, y, width_);
        if (i == chosen) dc.InvertRect({1, y, 1 + width_, y + lineHeight_});
      }
    });
  }

 private:
  AnnotationModel& model_;
  LaidOutChapter* chapter_;
  render::Typography& typography_;
  int width_;
  int lineHeight_ = 14;
  platform::DeferredGuard paintGuard_{this};
};

// The dialog's copy of the chapter, laid out; null when it cannot be
// decoded.
std::unique_ptr<LaidOutChapter> LoadCopy(AnnotationModel& model, CTitle& title, ITitleLookup& lookup,
                                         IAnnotationSource& annotations, int width) {
  try {
    std::unique_ptr<CChapterContent> decoded = title.DecodeChapter(model.Chapter(), lookup, annotations);
    if (!decoded) return nullptr;
    auto chapter = std::make_unique<LaidOutChapter>(std::move(*decoded));
    platform::QtDeviceContext measure(static_cast<QPaintDevice*>(nullptr));
    render::LayoutChapter(*chapter, measure, width);
    return chapter;
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

}  // namespace

int RunAnnotationDialog(AnnotationModel& model, CTitle& title, ITitleLookup& lookup, IAnnotationSource& annotations,
                        render::Typography& typography, int textWidth, QWidget* parent) {
  const int width = std::max(40, textWidth);
  std::unique_ptr<LaidOutChapter> chapter = LoadCopy(model, title, lookup, annotations, width);
  if (chapter) {
    std::vector<long> starts;
    for (const render::CLineRec& line : chapter->layout.lines) starts.push_back(line.start);
    model.SetChapter(std::move(starts), chapter->markerOffsets, chapter->annotationIds);
  }
  std::u16string titleName, chapterName;
  if (title.GetChapterNames(model.Chapter(), titleName, chapterName)) model.SetChapterName(chapterName);

  QDialog dialog(parent);
  dialog.setWindowTitle(QString::fromStdU16String(kAnnotationDialogTitle));
  auto* note = new QPlainTextEdit(QString::fromStdU16String(model.Text()), &dialog);
  note->setObjectName("note");
  auto* preview = new Preview(model, chapter.get(), typography, width, &dialog);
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
    remove->hide();
  } else {
    bottom->addWidget(remove);
    addBookmark->hide();
  }
  bottom->addStretch();
  bottom->addWidget(ok);
  layout->addLayout(bottom);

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
    if (model.Ok()) dialog.accept();
  }));
  QObject::connect(remove, &QPushButton::clicked, &dialog, platform::Guarded([&] {
    if (model.Delete()) dialog.accept();
  }));
  QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
  dialog.exec();
  if (model.End() == BookmarkDialogEnd::kOpen) model.Cancel();
  return model.Result();
}

}  // namespace quorvel
