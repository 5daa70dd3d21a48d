// CWaitDlg, "Please Wait...": the small modeless window shown while the
// device is connected and its titles are read. A fixed line and a second
// line (control 1014) that names what is being done; SetText repaints at
// once, since the work that follows blocks.
#pragma once

#include <QDialog>
#include <QLabel>
#include <string>

namespace quorvel {

class CWaitDlg : public QDialog {
 public:
  explicit CWaitDlg(QWidget* parent = nullptr);
  void SetText(const std::string& text);
  QLabel* TextLine() const { return text_; }

 private:
  QLabel* text_ = nullptr;
};

}  // namespace quorvel
