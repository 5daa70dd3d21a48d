// The title cover on Qt Widgets: the picture centred at actual size in a
// 160-pixel band at the top, the cover caption right-aligned from (10, 150)
// and the introduction text below in a read-only box of 12-pixel Tahoma;
// closes through OK. Taps on the picture do nothing.
#pragma once

#include <QDialog>

#include "library/title_cover.h"

namespace quorvel {

class CTitleCoverDlg : public QDialog {
 public:
  // The cover must outlive the dialog. Fills parent's size.
  CTitleCoverDlg(TitleCover& cover, QWidget* parent);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  TitleCover& cover_;
  QWidget* picture_;
  QWidget* caption_;
  QWidget* text_;
  QWidget* ok_;
};

// ShowTitleCover: reads the title's cover and, when it has one, shows it
// modally over parent.
void ShowTitleCoverDialog(platform::IPngLibrary& library, platform::IFileSystem& fs, const std::string& path,
                          const CTitle& title, QWidget* parent);

}  // namespace quorvel
