/*
 * Shows a title's contents as a tree widget and reports the chapter picked. The constructor
 * mirrors the model's tree into widget nodes, each carrying the address of its model item; the
 * signal handlers turn a node back into that item and let the model decide whether it counts as a
 * choice. The addresses hold only while the model's tree stays unchanged.
 */
#include "library/qt/contents_tree_dlg.h"

#include <QVBoxLayout>
#include <utility>
#include <vector>

#include "platform/qt/entry_guard.h"

namespace quorvel {

CContentsTreeDlg::CContentsTreeDlg(const CTitle& title, uint16_t preselect, std::function<void(uint16_t)> onChosen,
                                   QWidget* parent)
    : QWidget(parent), model_(title, preselect), onChosen_(std::move(onChosen)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  tree_ = new QTreeWidget(this);
  tree_->setHeaderHidden(true);
  tree_->setRootIsDecorated(true);
  tree_->setUniformRowHeights(true);
  layout->addWidget(tree_);

  // Filled without recursion, as the model is built.
  auto* root = new QTreeWidgetItem(tree_, QStringList(QString::fromStdU16String(model_.Root().text)));
  root->setData(0, Qt::UserRole, QVariant::fromValue<quintptr>(reinterpret_cast<quintptr>(&model_.Root())));
  // Branches are visited last first, but siblings keep their order, since one pass adds all the
  // children of a node.
  std::vector<std::pair<const ContentsTreeItem*, QTreeWidgetItem*>> work{{&model_.Root(), root}};
  QTreeWidgetItem* preselected = nullptr;
  while (!work.empty()) {
    auto [item, node] = work.back();
    work.pop_back();
    for (const ContentsTreeItem& child : item->children) {
      auto* childNode = new QTreeWidgetItem(node, QStringList(QString::fromStdU16String(child.text)));
      childNode->setData(0, Qt::UserRole, QVariant::fromValue<quintptr>(reinterpret_cast<quintptr>(&child)));
      if (&child == model_.Preselected()) preselected = childNode;
      if (!child.children.empty()) work.emplace_back(&child, childNode);
    }
  }
  root->setExpanded(true);
  if (preselected != nullptr) {
    tree_->setCurrentItem(preselected);
    tree_->scrollToItem(preselected);
  }
  // The signals are connected only below, so the model has to be told of the initial selection by
  // hand.
  model_.SelectionChanged(ModelItem(tree_->currentItem()));

  connect(tree_, &QTreeWidget::currentItemChanged, this,
          platform::Guarded([this](QTreeWidgetItem* current) { model_.SelectionChanged(ModelItem(current)); }));
  connect(tree_, &QTreeWidget::itemClicked, this, platform::Guarded([this](QTreeWidgetItem* item) {
    if (model_.Tapped(ModelItem(item))) Choose();
  }));
  connect(tree_, &QTreeWidget::itemActivated, this, platform::Guarded([this](QTreeWidgetItem* item) {
    // The model learns of the activated item first, so that Confirm judges this one and not an
    // earlier selection.
    model_.SelectionChanged(ModelItem(item));
    if (model_.Confirm()) Choose();
  }));
}

const ContentsTreeItem* CContentsTreeDlg::ModelItem(const QTreeWidgetItem* item) {
  if (item == nullptr) return nullptr;
  return reinterpret_cast<const ContentsTreeItem*>(item->data(0, Qt::UserRole).value<quintptr>());
}

// Walks the whole tree; null when no node carries the item.
QTreeWidgetItem* CContentsTreeDlg::ItemFor(const ContentsTreeItem* item) const {
  for (QTreeWidgetItemIterator it(tree_); *it; ++it) {
    if (ModelItem(*it) == item) return *it;
  }
  return nullptr;
}

void CContentsTreeDlg::Choose() {
  const std::optional<uint16_t> chapter = model_.Chosen();
  if (!chapter || !onChosen_) return;
  // Queued, so the callback runs after the tree's signal handler has returned; Qt drops the call
  // if this widget is destroyed first. The chapter is copied now, so a later selection cannot
  // change it.
  QMetaObject::invokeMethod(this, platform::Guarded([this, c = *chapter] { onChosen_(c); }), Qt::QueuedConnection);
}

}  // namespace quorvel
