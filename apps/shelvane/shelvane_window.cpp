#include "apps/shelvane/shelvane_window.h"

#include <QApplication>
#include <QDir>

#include "desktop/desktop_texts.h"
#include "desktop/qt/title_manager_dlg.h"
#include "desktop/qt/wait_dlg.h"
#include "platform/host_file_system.h"
#include "platform/qt/entry_guard.h"

namespace quorvel::shelvane {

int RunShelvaneWindow(platform::IRemoteDevice& device, platform::IUserInterface& ui) {
  auto* wait = new CWaitDlg;
  wait->setAttribute(Qt::WA_DeleteOnClose);
  wait->show();
  wait->SetText(kConnectingText);
  // The guard of the window's Qt entry points reports through ui.
  const platform::EntryPointUiScope reportThrough(ui);
  std::string why;
  if (!device.Connect(&why)) {
    delete wait;
    ui.MessageBox(CannotConnectMessage(why), kManagerCaption, platform::kMbOk | platform::kMbIconError);
    return 1;
  }
  platform::HostFileSystem hostFs;
  const std::string folder = QDir::currentPath().toStdString();
  // A failure while the window is made (listing the titles) is reported;
  // the program then ends.
  const bool shown = platform::Guard([&] {
    CTitleManagerDlg window(
        [&](IProgress& progress) { return std::make_unique<TitleManager>(device, hostFs, ui, progress, folder); },
        ui, wait);
    window.exec();
  });
  device.Disconnect();
  return shown ? 0 : 1;
}

}  // namespace quorvel::shelvane
