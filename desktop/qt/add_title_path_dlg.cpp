/*
 * Shows the device's folders as a tree and lets the user pick one, or make a new one inside it. A
 * folder's children are read when its item is first expanded or selected: ReadIfNeeded swaps the
 * placeholder for real items, which AddFolderItem sorts in. Items do not store their path;
 * ItemPath rebuilds it from the names on the way up to the root, and reading, choosing and making
 * folders all start from that path.
 */
#include "desktop/qt/add_title_path_dlg.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "desktop/desktop_texts.h"
#include "desktop/device_folders.h"
#include "desktop/qt/new_folder_dlg.h"
#include "platform/case_fold.h"
#include "platform/code_page.h"
#include "platform/qt/entry_guard.h"

namespace quorvel {

namespace {

constexpr int kStateRole = Qt::UserRole;
// Kept apart from the label: the root has a label but no name, and a placeholder has neither.
constexpr int kNameRole = Qt::UserRole + 1;

// The handheld, 16 pixels wide: upright, or on its side for a landscape screen.
QIcon HandheldIcon(bool upright) {
  QPixmap pixmap(16, 16);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setPen(QColor(40, 40, 40));
  p.setBrush(QColor(90, 90, 100));
  const QRect body = upright ? QRect(4, 1, 8, 14) : QRect(1, 4, 14, 8);
  p.drawRoundedRect(body, 2, 2);
  p.setBrush(QColor(170, 210, 170));
  p.drawRect(upright ? QRect(5, 3, 6, 7) : QRect(3, 5, 7, 6));
  return QIcon(pixmap);
}

class ItemGuard {
 public:
  ItemGuard() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~ItemGuard() { QApplication::restoreOverrideCursor(); }
};

}  // namespace

CAddTitlePathDlg::CAddTitlePathDlg(platform::IRemoteDevice& device, platform::IUserInterface& ui, QWidget* parent)
    : QDialog(parent), device_(device), ui_(ui) {
  setWindowTitle("Add a New Title Path");
  auto* layout = new QVBoxLayout(this);
  tree_ = new QTreeWidget(this);
  tree_->setObjectName("folderTree");
  tree_->setHeaderHidden(true);
  tree_->setRootIsDecorated(true);
  tree_->setMinimumSize(260, 240);
  layout->addWidget(tree_);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  QPushButton* newFolder = buttons->addButton("&New Folder...", QDialogButtonBox::ActionRole);
  newFolder->setObjectName("newFolder");
  connect(newFolder, &QPushButton::clicked, this, platform::Guarded([this] { NewFolder(); }));
  connect(buttons, &QDialogButtonBox::accepted, this, platform::Guarded([this] { accept(); }));
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);

  const platform::DeviceScreen screen = device_.Screen();
  auto* root = new QTreeWidgetItem(tree_, QStringList(kHandheldRoot));
  root->setIcon(0, HandheldIcon(screen.width < screen.height));
  // The root is read right here, so it starts as kRead and gets no placeholder. The signals are
  // connected after it is expanded, so that expansion runs no handler.
  root->setData(0, kStateRole, kRead);
  ReadChildren(root);
  root->setExpanded(true);

  connect(tree_, &QTreeWidget::itemExpanded, this,
          platform::Guarded([this](QTreeWidgetItem* item) { ReadIfNeeded(item); }));
  connect(tree_, &QTreeWidget::currentItemChanged, this,
          platform::Guarded([this](QTreeWidgetItem* item, QTreeWidgetItem*) { ReadIfNeeded(item); }));
}

std::string CAddTitlePathDlg::ItemPath(const QTreeWidgetItem* item) {
  if (!item) return std::string();
  std::vector<std::string> names;
  // Stops at the item without a parent, the root, whose label is no part of a path. For Books
  // inside Documents, names becomes Documents, Books, since each parent is put in front.
  for (const QTreeWidgetItem* i = item; i && i->parent(); i = i->parent()) {
    names.insert(names.begin(), i->data(0, kNameRole).toString().toStdString());
  }
  return FolderItemPath(names);
}

// Inserts name among the children in the order of their case-folded names, or returns the existing
// item when only case differs. Between Alpha and Gamma, beta goes in at 1, while ALPHA returns the
// first item. The early break relies on the children being in this order already.
QTreeWidgetItem* CAddTitlePathDlg::AddFolderItem(QTreeWidgetItem* parent, const std::string& name) {
  const std::u16string key = platform::FoldCase(platform::Utf8ToUtf16(name));
  int at = 0;
  for (; at < parent->childCount(); ++at) {
    const std::string other = parent->child(at)->data(0, kNameRole).toString().toStdString();
    if (other.empty()) continue;  // a placeholder
    const std::u16string otherKey = platform::FoldCase(platform::Utf8ToUtf16(other));
    if (otherKey == key) return parent->child(at);
    if (otherKey > key) break;
  }
  auto* item = new QTreeWidgetItem(QStringList(QString::fromStdString(name)));
  item->setData(0, kNameRole, QString::fromStdString(name));
  item->setData(0, kStateRole, kNotRead);
  QIcon icon;
  icon.addPixmap(style()->standardIcon(QStyle::SP_DirClosedIcon).pixmap(16, 16), QIcon::Normal);
  icon.addPixmap(style()->standardIcon(QStyle::SP_DirOpenIcon).pixmap(16, 16), QIcon::Selected);
  item->setIcon(0, icon);
  // Whether the folder has children is not known yet; an empty one loses its expand button once it
  // is read.
  item->addChild(new QTreeWidgetItem);  // the placeholder
  parent->insertChild(at, item);
  return item;
}

void CAddTitlePathDlg::ReadChildren(QTreeWidgetItem* item) {
  for (const std::string& name : ReadChildFolders(device_.Files(), ItemPath(item))) AddFolderItem(item, name);
}

void CAddTitlePathDlg::ReadIfNeeded(QTreeWidgetItem* item) {
  if (!item || item->data(0, kStateRole).toInt() != kNotRead) return;
  ItemGuard wait;
  item->setData(0, kStateRole, kRead);
  // Runs from the end, so that taking a child out does not shift those still to be looked at.
  // takeChild gives up ownership, hence the delete.
  for (int i = item->childCount() - 1; i >= 0; --i) {
    if (item->child(i)->data(0, kNameRole).toString().isEmpty()) delete item->takeChild(i);
  }
  ReadChildren(item);
}

void CAddTitlePathDlg::accept() {
  platform::Guard([&] {
    chosen_ = ItemPath(tree_->currentItem());
    if (chosen_.empty()) return;
    QDialog::accept();
  });
}

void CAddTitlePathDlg::NewFolder() {
  QTreeWidgetItem* selected = tree_->currentItem();
  const std::string parent = ItemPath(selected);
  if (parent.empty()) return;
  CNewFolderDlg dialog(parent, this);
  // Runs on the name dialog's OK, while that dialog is still open: the folder is made on the
  // device here, and a refusal leaves the name for another try.
  dialog.SetAcceptance([&](const std::string& name) {
    if (!IsValidFolderName(name)) {
      ui_.MessageBox(kBadFolderName, kManagerCaption, platform::kMbOk | platform::kMbIconError);
      return false;
    }
    if (!CreateDeviceFolder(device_.Files(), parent, name)) {
      ui_.MessageBox(kCannotCreateFolder, kManagerCaption, platform::kMbOk | platform::kMbIconError);
      return false;
    }
    return true;
  });
  if (dialog.exec() != QDialog::Accepted) return;
  const std::string name = dialog.FolderName();
  // Reading an unread folder now may already find the new one; AddFolderItem then returns that
  // item instead of adding a second. A folder read earlier just gains the new item.
  ReadIfNeeded(selected);
  AddFolderItem(selected, name);
  selected->setExpanded(true);
}

}  // namespace quorvel
