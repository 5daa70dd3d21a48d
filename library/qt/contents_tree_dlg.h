// The contents tree (CContentsTreeDlg) on Qt Widgets: a child window whose
// tree fills it, showing ContentsTreeModel's items.
//
// A tap on a chapter item's label chooses it; a tap on a section only
// selects it; a double tap or Enter chooses the selected chapter. A choice
// is reported to onChosen through a queued call (as a posted message), so
// the owner may close in it.
#pragma once

#include <QTreeWidget>
#include <QWidget>
#include <functional>

#include "library/contents_tree_model.h"

namespace quorvel {

class CContentsTreeDlg : public QWidget {
 public:
  // title must outlive the window.
  CContentsTreeDlg(const CTitle& title, uint16_t preselect, std::function<void(uint16_t)> onChosen,
                   QWidget* parent = nullptr);

  QTreeWidget* Tree() const { return tree_; }
  const ContentsTreeModel& Model() const { return model_; }
  // The tree item showing a model item (null when none does).
  QTreeWidgetItem* ItemFor(const ContentsTreeItem* item) const;

 private:
  void Choose();
  static const ContentsTreeItem* ModelItem(const QTreeWidgetItem* item);

  ContentsTreeModel model_;
  std::function<void(uint16_t)> onChosen_;
  QTreeWidget* tree_ = nullptr;
};

}  // namespace quorvel
