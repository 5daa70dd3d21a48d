/*
 * Shows a TitleManager's folders and titles and turns the user's commands into calls on it. The
 * manager holds the state: Refresh rebuilds the lists from it, and a list row carries just an
 * index into the manager's titles, which Selected hands back to the commands. Loading, removing,
 * backup and restore run on the window's thread under a wait cursor. A copy runs on a thread of
 * its own and reports to CopyProgress, which a timer passes on to BarProgress, while SetBusy locks
 * the other controls.
 */
#include "desktop/qt/title_manager_dlg.h"

#include <QApplication>
#include <QEventLoop>
#include <QTimer>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QMenuBar>
#include <QPainter>
#include <QStyle>
#include <QTextDocument>
#include <QToolBar>
#include <QVBoxLayout>
#include <atomic>
#include <climits>
#include <exception>
#include <mutex>
#include <thread>

#include "desktop/desktop_texts.h"
#include "desktop/qt/add_title_path_dlg.h"
#include "desktop/qt/wait_dlg.h"
#include "platform/qt/entry_guard.h"

namespace quorvel {

namespace {

class WaitCursor {
 public:
  WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

QString Q(const std::string& s) { return QString::fromStdString(s); }

// How often the window shows a running copy's progress.
constexpr int kCopyProgressIntervalMs = 200;

}  // namespace

// A running copy's progress as the copying thread leaves it, read by the
// window's thread on a timer; Cancel sets cancelled.
class CTitleManagerDlg::CopyProgress : public IProgress {
 public:
  void SetStatus(const std::string& text) override {
    // The string is shared between the two threads under the lock; the numbers are atomics and
    // need none.
    std::lock_guard<std::mutex> lock(mutex_);
    status_ = text;
  }
  void SetRange(uint64_t max) override {
    // ShowOn may run between these two stores and pair the new maximum with the old position.
    // BarProgress caps a position at its range, so the bar is at worst full until the next tick.
    max_ = max;
    position_ = 0;
  }
  void SetPosition(uint64_t position) override { position_ = position; }
  bool Cancelled() override { return cancelled; }

  // Shows what it holds on shown.
  void ShowOn(IProgress& shown) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      // Passed on only when it changed, so that an unchanged line is not repainted at each tick.
      // The range below is compared for a stronger reason: SetRange puts the bar back to 0.
      if (status_ != shownStatus_) shown.SetStatus(status_);
      shownStatus_ = status_;
    }
    const uint64_t max = max_;
    if (max != shownMax_) shown.SetRange(max);
    shownMax_ = max;
    shown.SetPosition(position_);
  }

  // Set on the window's thread by the Cancel button or by closing the window, and read on the
  // copying thread through Cancelled.
  std::atomic<bool> cancelled{false};

 private:
  std::mutex mutex_;
  std::string status_;
  std::atomic<uint64_t> max_{0};
  std::atomic<uint64_t> position_{0};
  std::string shownStatus_;
  uint64_t shownMax_ = 0;
};

// The status line and the progress bar; ranges beyond the bar's int are
// scaled down.
class CTitleManagerDlg::BarProgress : public IProgress {
 public:
  // Both stay null until the constructor has made the widgets. The manager is given this object
  // before that, so calls that come earlier must do without them.
  QProgressBar* bar = nullptr;
  QLabel* status = nullptr;
  void SetStatus(const std::string& text) override {
    if (!status) return;
    status->setText(Q(text));
    // Painted at once, because work on the window's thread does not get back to the event loop
    // until it is done.
    status->repaint();
  }
  void SetRange(uint64_t max) override {
    // Set before Scaled is called, which divides by a factor taken from max_.
    max_ = max;
    if (!bar) return;
    // An empty range would show Qt's busy bar: an empty bar instead.
    bar->setRange(0, max == 0 ? 1 : Scaled(max));
    bar->setValue(0);
    bar->repaint();
  }
  void SetPosition(uint64_t position) override {
    if (!bar) return;
    bar->setValue(Scaled(std::min(position, max_)));
    bar->repaint();
  }

 private:
  // Needs v to be at most max_, which is why SetPosition caps it first. With a max_ of 5000000000
  // the divisor is 2 + 1 = 3, so the bar's range ends at 1666666666 and the position 2500000000
  // shows as 833333333. The added 1 makes up for the rounding down of the division; without it the
  // result could exceed an int.
  int Scaled(uint64_t v) const {
    if (max_ <= INT_MAX) return static_cast<int>(v);
    return static_cast<int>(v / (max_ / INT_MAX + 1));
  }
  uint64_t max_ = 0;
};

CTitleManagerDlg::CTitleManagerDlg(std::function<std::unique_ptr<TitleManager>(IProgress&)> makeManager,
                                   platform::IUserInterface& ui, CWaitDlg* wait, QWidget* parent)
    : QDialog(parent), ui_(ui), barProgress_(std::make_unique<BarProgress>()) {
  setWindowTitle(kManagerCaption);
  setWindowFlag(Qt::WindowMinimizeButtonHint);
  // The manager comes before the widgets because the folder box below is filled from it. It is
  // handed barProgress_, which therefore has to exist already.
  manager_ = makeManager(*barProgress_);

  auto* top = new QVBoxLayout(this);
  auto* menus = new QMenuBar(this);
  top->setMenuBar(menus);
  menus_ = menus;
  QMenu* file = menus->addMenu("&File");
  copyAction_ = file->addAction("&Copy To Device", this, platform::Guarded([this] { CopyToDevice(); }));
  copyAction_->setShortcut(QKeySequence("Ctrl+T"));
  copyAction_->setObjectName("copyToDevice");
  copyAction_->setToolTip(kCopyTip);
  copyAction_->setIcon(style()->standardIcon(QStyle::SP_ArrowRight));
  removeAction_ = file->addAction("&Remove from Device", this, platform::Guarded([this] { RemoveFromDevice(); }));
  removeAction_->setShortcut(QKeySequence(Qt::Key_Delete));
  removeAction_->setObjectName("removeFromDevice");
  removeAction_->setToolTip(kRemoveTip);
  removeAction_->setIcon(style()->standardIcon(QStyle::SP_TrashIcon));
  file->addSeparator();
  file->addAction("&Add New Title Path...", this,
                  platform::Guarded([this] { AddTitlePath(); }))->setObjectName("addTitlePath");
  removeTitlePathAction_ = file->addAction("&Remove Title Path...", this,
                                           platform::Guarded([this] { RemoveTitlePath(); }));
  removeTitlePathAction_->setObjectName("removeTitlePath");
  file->addSeparator();
  file->addAction("E&xit", this, &QDialog::reject)->setObjectName("exit");
  QMenu* help = menus->addMenu("&Help");
  help->addAction("&About...", this, platform::Guarded([this] { About(); }))->setObjectName("about");
  // Added to the dialog as well, so that the shortcuts belong to the window and not just to its
  // menu and tool bar.
  addActions({copyAction_, removeAction_});

  auto* tools = new QToolBar(this);
  tools->setIconSize(QSize(16, 15));
  tools->addAction(removeAction_);
  tools->addAction(copyAction_);
  top->addWidget(tools);
  tools_ = tools;

  auto* lists = new QHBoxLayout;
  auto* available = new QGroupBox("Titles Available to Install", this);
  auto* availableLayout = new QGridLayout(available);
  desktopFolder_ = new QLineEdit(Q(manager_->DesktopFolder()), available);
  desktopFolder_->setObjectName("desktopFolder");
  auto* browse = new QPushButton("&Browse...", available);
  browse->setObjectName("browse");
  browse_ = browse;
  desktopList_ = new QListWidget(available);
  desktopList_->setObjectName("desktopList");
  desktopList_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  status_ = new QLabel(available);
  status_->setTextFormat(Qt::PlainText);  // file and title names, never markup
  status_->setObjectName("status");
  status_->setMinimumWidth(200);
  // A long line (a backup's folder) wraps onto more lines instead of
  // widening the desktop side and squeezing the device list.
  status_->setWordWrap(true);
  status_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  availableLayout->addWidget(desktopFolder_, 0, 0);
  availableLayout->addWidget(browse, 0, 1);
  availableLayout->addWidget(desktopList_, 1, 0, 1, 2);
  availableLayout->addWidget(status_, 2, 0, 1, 2);
  lists->addWidget(available, 1);

  auto* onDevice = new QGroupBox("Titles on Device", this);
  auto* deviceLayout = new QVBoxLayout(onDevice);
  deviceFolders_ = new QComboBox(onDevice);
  deviceFolders_->setObjectName("deviceFolders");
  deviceList_ = new QListWidget(onDevice);
  deviceList_->setObjectName("deviceList");
  deviceList_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  progress_ = new QProgressBar(onDevice);
  progress_->setObjectName("progress");
  progress_->setRange(0, 1);
  progress_->setValue(0);
  progress_->setTextVisible(false);
  deviceLayout->addWidget(deviceFolders_);
  deviceLayout->addWidget(deviceList_);
  cancel_ = new QPushButton(kCancelCopy, onDevice);
  cancel_->setObjectName("cancelCopy");
  cancel_->setVisible(false);
  auto* progressRow = new QHBoxLayout;
  progressRow->addWidget(progress_, 1);
  progressRow->addWidget(cancel_);
  deviceLayout->addLayout(progressRow);
  lists->addWidget(onDevice, 1);
  top->addLayout(lists, 1);

  auto* notes = new QGroupBox("Annotations and Bookmarks", this);
  auto* notesLayout = new QHBoxLayout(notes);
  auto* backup = new QPushButton("Backup", notes);
  backup->setObjectName("backup");
  auto* restore = new QPushButton("Restore", notes);
  restore->setObjectName("restore");
  notesLayout->addWidget(backup);
  notesLayout->addWidget(restore);
  notesLayout->addStretch();
  top->addWidget(notes);
  notes_ = notes;
  // Enter in the desktop folder box must only reload: no button is a
  // default one.
  for (QPushButton* button : findChildren<QPushButton*>()) {
    button->setAutoDefault(false);
    button->setDefault(false);
  }
  resize(720, 430);

  barProgress_->bar = progress_;
  barProgress_->status = status_;

  connect(browse, &QPushButton::clicked, this, platform::Guarded([this] { Browse(); }));
  connect(backup, &QPushButton::clicked, this, platform::Guarded([this] { Backup(); }));
  connect(restore, &QPushButton::clicked, this, platform::Guarded([this] { Restore(); }));
  connect(desktopList_, &QListWidget::itemSelectionChanged, this, platform::Guarded([this] { UpdateCommands(); }));
  connect(deviceList_, &QListWidget::itemSelectionChanged, this, platform::Guarded([this] { UpdateCommands(); }));
  connect(cancel_, &QPushButton::clicked, this, platform::Guarded([this] {
    if (copyProgress_) copyProgress_->cancelled = true;
  }));
  connect(desktopFolder_, &QLineEdit::returnPressed, this, platform::Guarded([this] {
    // Enter reloads even when the folder is the same as before, so this path does not ask whether
    // it changed.
    WaitCursor wait;
    manager_->SetDesktopFolder(desktopFolder_->text().toStdString());
    Refresh();
  }));
  connect(desktopFolder_, &QLineEdit::editingFinished, this, platform::Guarded([this] {
    WaitCursor wait;
    // Qt sends editingFinished after Enter as well as when the box loses the focus. Refreshing
    // only when ChangeDesktopFolder returns true keeps the lists and their selection when the user
    // merely leaves the box.
    if (manager_->ChangeDesktopFolder(desktopFolder_->text().toStdString())) Refresh();
  }));
  connect(deviceFolders_, &QComboBox::currentIndexChanged, this, platform::Guarded([this](int index) {
    // Refresh clears and refills the box, which changes its index several times; without filling_
    // each change would select a folder and call Refresh again. An index of -1 means that no
    // folder is selected.
    if (filling_ || index < 0) return;
    WaitCursor wait;
    manager_->SelectFolder(index);
    Refresh();
  }));

  WaitCursor cursor;
  manager_->FillFolders();
  manager_->LoadTitleLists([wait](const std::string& name) {
    if (wait) wait->SetText(name);
  });
  Refresh();
  // The window takes over wait: it is deleted once control is back in an event loop, so the caller
  // must not count on it after this.
  if (wait) wait->deleteLater();
}

CTitleManagerDlg::~CTitleManagerDlg() {
  // Hiding the window in QDialog's destructor would end the edit box's
  // editing after the manager is gone.
  desktopFolder_->disconnect(this);
  // This box's handler uses the manager too, so it is cut off in the same way.
  deviceFolders_->disconnect(this);
}

void CTitleManagerDlg::FillList(QListWidget* list, const std::vector<ListedTitle>& titles) {
  list->setUpdatesEnabled(false);
  list->clear();
  const std::vector<std::string> labels = TitleLabels(titles);
  for (size_t i = 0; i < titles.size(); ++i) {
    auto* item = new QListWidgetItem(Q(labels[i]), list);
    // The index into titles, which Selected reads back. It holds until the manager reloads its
    // titles, so a reload must be followed by Refresh before the next command.
    item->setData(Qt::UserRole, static_cast<qulonglong>(i));
    // A tooltip reads markup: the path is escaped into it.
    item->setToolTip(Qt::convertFromPlainText(Q(titles[i].path), Qt::WhiteSpaceNoWrap));
  }
  list->setUpdatesEnabled(true);
}

void CTitleManagerDlg::Refresh() {
  filling_ = true;
  deviceFolders_->clear();
  for (const TitlePathEntry& e : manager_->Folders()) deviceFolders_->addItem(Q(e.folder));
  // May be -1, which leaves the box without a selection; UpdateCommands then keeps Copy off for
  // want of a destination.
  deviceFolders_->setCurrentIndex(manager_->SelectedFolder());
  filling_ = false;
  desktopFolder_->setText(Q(manager_->DesktopFolder()));
  FillList(desktopList_, manager_->DesktopTitles());
  FillList(deviceList_, manager_->DeviceTitles());
  UpdateCommands();
}

void CTitleManagerDlg::UpdateCommands() {
  copyAction_->setEnabled(!desktopList_->selectedItems().isEmpty() && manager_->SelectedFolder() >= 0);
  removeAction_->setEnabled(!deviceList_->selectedItems().isEmpty());
  removeTitlePathAction_->setEnabled(!manager_->Folders().empty());
}

// Takes the generation read before a command. When the manager did not reload its lists, the rows
// still match its titles, and leaving them alone keeps the user's selection.
void CTitleManagerDlg::RefreshIfReloaded(uint64_t generation) {
  if (manager_->ListGeneration() != generation) Refresh();
}

void CTitleManagerDlg::SetBusy(bool busy) {
  copying_ = busy;
  for (QWidget* w : std::initializer_list<QWidget*>{menus_, tools_, notes_, desktopFolder_, browse_, desktopList_,
                                                     deviceList_, deviceFolders_}) {
    w->setEnabled(!busy);
  }
  if (busy) {
    // Disabling the menu and tool bar does not disable the actions themselves, whose shortcuts
    // would still start a command during the copy. Afterwards UpdateCommands sets them by the
    // selection again.
    copyAction_->setEnabled(false);
    removeAction_->setEnabled(false);
  } else {
    UpdateCommands();
  }
  cancel_->setEnabled(busy);
  cancel_->setVisible(busy);
}

// Runs the copy on a second thread and returns once that thread has ended, so to the caller it is
// an ordinary call. The nested event loop keeps the window painting and its Cancel button working
// meanwhile. The worker uses jobs, outcome, failure and loop by reference, so this function must
// not leave before the join.
CopyOutcome CTitleManagerDlg::CopyOnWorker(const std::vector<CopyJob>& jobs) {
  copyProgress_ = std::make_unique<CopyProgress>();
  CopyProgress& shared = *copyProgress_;
  SetBusy(true);
  QEventLoop loop;
  QTimer tick;
  tick.setInterval(kCopyProgressIntervalMs);
  connect(&tick, &QTimer::timeout, this, platform::Guarded([&] { shared.ShowOn(*barProgress_); }));
  tick.start();
  CopyOutcome outcome;
  std::exception_ptr failure;
  std::thread worker([&] {
    try {
      outcome = manager_->RunCopy(jobs, shared);
    } catch (...) {
      // An exception that left the thread's function would end the program, so it is carried over
      // and thrown again on the window's thread.
      failure = std::current_exception();
    }
    // Queued, so that quit runs on the window's thread and inside the loop. If the copy ends
    // before exec has started, the event waits for it; a direct quit at that moment would be lost
    // and exec would not return.
    QMetaObject::invokeMethod(&loop, [&loop] { loop.quit(); }, Qt::QueuedConnection);
  });
  loop.exec();
  // After the join, outcome and failure are complete and can be read here without a lock.
  worker.join();
  tick.stop();
  // Shows what the worker reported after the last tick.
  shared.ShowOn(*barProgress_);
  barProgress_->SetRange(0);
  SetBusy(false);
  copyProgress_.reset();
  // Thrown only now, when the controls work again and copyProgress_ is gone.
  if (failure) std::rethrow_exception(failure);
  return outcome;
}

void CTitleManagerDlg::reject() {
  // The Cancel button is not the only way to stop: Escape, and closing the window, also arrive
  // here. During a copy they just ask it to stop, and the window stays open because the worker
  // still uses the manager; the user closes it again afterwards.
  if (copying_) {
    if (copyProgress_) copyProgress_->cancelled = true;
    return;
  }
  QDialog::reject();
}

std::vector<size_t> CTitleManagerDlg::Selected(QListWidget* list) const {
  std::vector<size_t> rows;
  for (int row = 0; row < list->count(); ++row) {
    if (list->item(row)->isSelected()) rows.push_back(list->item(row)->data(Qt::UserRole).toULongLong());
  }
  return rows;
}

void CTitleManagerDlg::CopyToDevice() {
  const std::vector<size_t> selected = Selected(desktopList_);
  if (selected.empty() || copying_) return;
  // Planning and finishing run on the window's thread; only RunCopy is on the worker. An empty
  // plan leaves nothing to start a thread for.
  const std::vector<CopyJob> jobs = manager_->PlanCopy(selected);
  if (jobs.empty()) return;
  const CopyOutcome outcome = CopyOnWorker(jobs);
  manager_->FinishCopy(outcome);
  Refresh();
}

void CTitleManagerDlg::RemoveFromDevice() {
  const std::vector<size_t> selected = Selected(deviceList_);
  if (selected.empty() || copying_) return;
  const uint64_t generation = manager_->ListGeneration();
  WaitCursor wait;
  manager_->RemoveFromDevice(selected);
  RefreshIfReloaded(generation);
}

void CTitleManagerDlg::AddTitlePath() {
  CAddTitlePathDlg picker(manager_->Device(), ui_, this);
  if (picker.exec() != QDialog::Accepted) return;
  // Set after the picker has closed, so the user does not choose a folder under a wait cursor.
  WaitCursor wait;
  manager_->AddTitlePath(picker.ChosenPath());
  Refresh();
}

void CTitleManagerDlg::RemoveTitlePath() {
  const uint64_t generation = manager_->ListGeneration();
  WaitCursor wait;
  manager_->RemoveTitlePath();
  RefreshIfReloaded(generation);
}

// Backup and Restore handle notes, which the lists do not show, so no Refresh follows either of
// them.
void CTitleManagerDlg::Backup() {
  WaitCursor wait;
  manager_->Backup();
}

void CTitleManagerDlg::Restore() {
  WaitCursor wait;
  manager_->Restore();
}

void CTitleManagerDlg::Browse() {
  QFileDialog dialog(this, kManagerCaption);
  dialog.setObjectName("browseFolder");
  dialog.setFileMode(QFileDialog::Directory);
  dialog.setOptions(QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
  dialog.setLabelText(QFileDialog::LookIn, kBrowseTitle);
  // An empty desktop folder stands for the current directory, so the dialog starts there.
  dialog.setDirectory(manager_->DesktopFolder().empty() ? QDir::currentPath() : Q(manager_->DesktopFolder()));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
  WaitCursor wait;
  manager_->SetDesktopFolder(dialog.selectedFiles().first().toStdString());
  Refresh();
}

void CTitleManagerDlg::About() {
  ui_.MessageBox(kAboutVersion, kAboutCaption, platform::kMbOk | platform::kMbIconInformation);
}

}  // namespace quorvel
