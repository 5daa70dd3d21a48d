/*
 * Shows a title's cover with positions computed by hand in resizeEvent, not by Qt layouts. Each
 * resize gives the picture model the new view size and then reads back where the picture goes.
 * ShowTitleCoverDialog owns the cover while the modal dialog refers to it.
 */
#include "library/qt/title_cover_dlg.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

#include "library/library_texts.h"
#include "library/qt/picture_control.h"
#include "platform/qt/entry_guard.h"

namespace quorvel {

namespace {
constexpr int kOkRowHeight = 26;  // the desktop's stand-in for the title bar's OK
}

CTitleCoverDlg::CTitleCoverDlg(TitleCover& cover, QWidget* parent) : QDialog(parent), cover_(cover) {
  setWindowTitle(kLibraryCaption);
  // The false here must match the one passed to PictureControl in resizeEvent, or the drawn size
  // and the placed size would come from different scalings.
  picture_ = new PictureControl(cover_.picture, false, this);
  picture_->setObjectName("picture");
  auto* caption = new QLabel(QString::fromStdU16String(cover_.caption), this);
  caption->setObjectName("caption");
  caption->setTextFormat(Qt::PlainText);  // the title's text, never markup
  caption->setAlignment(Qt::AlignRight | Qt::AlignTop);
  caption_ = caption;
  auto* text = new QPlainTextEdit(this);
  text->setObjectName("introText");
  text->setReadOnly(true);
  text->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  QFont tahoma("Tahoma");
  tahoma.setPixelSize(12);
  tahoma.setWeight(QFont::Normal);
  text->setFont(tahoma);
  text->setPlainText(QString::fromStdU16String(cover_.introText).replace("\r\n", "\n"));
  text_ = text;
  auto* ok = new QPushButton("OK", this);
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  ok_ = ok;
  resize(parent != nullptr ? parent->size() : QSize(240, 320));
}

void CTitleCoverDlg::resizeEvent(QResizeEvent* event) {
  platform::Guard([&] {
    QDialog::resizeEvent(event);
    const int w = width(), h = height();
    // The view size and the centring go in first, since the rectangle is read from the model after
    // them. A control of 300 by 200 pixels in a window 240 wide is then cut to 240 by 160.
    cover_.picture.SetViewSize(w, kCoverBandHeight);
    cover_.picture.Centre(false);
    const platform::Rect c = cover_.picture.PictureControl(false).control;
    // The band clips the picture to its 160 pixels.
    picture_->setGeometry(std::max(0, c.left), std::max(0, c.top), std::min(w, c.Width()),
                          std::min(kCoverBandHeight, c.Height()));
    // The caption starts inside the picture band and reaches down behind the text box, which is
    // raised over it, so 25 pixels of it, from 150 to 175, stay in view.
    caption_->setGeometry(10, 150, w - 20, 174);
    // In a window 320 high the box gets 320 - 175 - 26 = 119 pixels; a very low window gives 0,
    // not a negative height.
    text_->setGeometry(0, 175, w, std::max(0, h - 175 - kOkRowHeight));
    text_->raise();
    ok_->setGeometry(w - 70, h - kOkRowHeight + 2, 66, kOkRowHeight - 4);
  });
}

void ShowTitleCoverDialog(platform::IPngLibrary& library, platform::IFileSystem& fs, const std::string& path,
                          const CTitle& title, QWidget* parent) {
  std::optional<TitleCover> cover = ReadTitleCover(library, fs, path, title);
  if (!cover) return;
  CTitleCoverDlg dialog(*cover, parent);
  dialog.exec();
}

}  // namespace quorvel
