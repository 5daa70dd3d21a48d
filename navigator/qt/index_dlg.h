// The navigator dialog "Index" (CIndexDlg) on Qt Widgets.
//
// The list chooser and a close button at the top; below them either the
// contents tree (made by the composing program, so that this subsystem
// does not depend on the library's widgets) or the list control with the
// "Find:" box, the letter buttons A-Z and "Del". Choosing a chapter in the
// tree, or tapping, double-tapping or pressing Enter on a list entry (or
// in the "Find:" box, on the entry its prefix selected), ends the dialog
// with OK; Escape, the close button or closing the window
// cancels. Closing stops the list's workers before the control goes.
#pragma once

#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QStackedWidget>
#include <functional>
#include <memory>

#include "navigator/index_dialog_model.h"
#include "navigator/qt/index_list_ctrl.h"

namespace quorvel {

inline constexpr const char* kIndexDialogCaption = "Index";

class CIndexDlg : public QDialog {
 public:
  // Makes the contents tree as a child of parent, preselecting chapter 0;
  // chosen(chapter) is to be called when the user chooses a chapter in it.
  using ContentsTreeMaker = std::function<QWidget*(QWidget* parent, std::function<void(uint16_t)> chosen)>;
  // Removes entry index from the favourites list after asking the user;
  // true when the file changed. The list's workers are stopped before it
  // is called.
  using FavoriteRemover = std::function<bool(int64_t index)>;

  // title must outlive the dialog; preset is the list shown last time.
  CIndexDlg(CTitle& title, const std::u16string& preset, ContentsTreeMaker makeTree, FavoriteRemover remove,
            QWidget* parent = nullptr);
  ~CIndexDlg() override;

  const IndexChoice& Result() const { return model_.Result(); }

  // For tests and the buttons.
  QComboBox* Chooser() const { return chooser_; }
  QLineEdit* FindBox() const { return find_; }
  CIndexListCtrl* List() const { return list_; }
  QWidget* ContentsTree() const { return tree_; }
  void PressLetter(char16_t letter);
  void PressDel();
  // Shows chooser entry k.
  void ShowEntry(int k);
  // The contents tree chose a chapter: ends with OK in contents mode.
  void ContentsChosen(uint16_t chapter);

  void reject() override;

 private:
  void OpenSelected();
  void RemoveSelected();

  IndexDialogModel model_;
  ContentsTreeMaker makeTree_;
  FavoriteRemover remove_;
  QComboBox* chooser_ = nullptr;
  QStackedWidget* stack_ = nullptr;
  QWidget* listPage_ = nullptr;
  QWidget* tree_ = nullptr;
  CIndexListCtrl* list_ = nullptr;
  QLineEdit* find_ = nullptr;
  bool ended_ = false;
};

}  // namespace quorvel
