// The reader window hands the desktop only web and mail addresses, as URLs
// made from the UTF-8 the view gives it; anything else is refused without
// reaching the desktop.
#include <gtest/gtest.h>

#include <QDesktopServices>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QUrl>

#include "apps/reader/reader_main_window.h"
#include "apps/reader/reader_services.h"
#include "platform/device_folder.h"
#include "view/reader/reader_view.h"

namespace quorvel {
namespace {

TEST(ReaderWindowBrowser, OnlyWebAndMailAddressesReachTheDesktop) {
  QTemporaryDir device;
  const std::string root = device.path().toStdString();
  platform::DeviceFolder::Open(root);
  ReaderServices services(root);
  ReaderMainWindow window(services);

  // Stand-ins for the desktop's handlers: each keeps the last URL it got.
  QTextBrowser web, mail, file;
  QDesktopServices::setUrlHandler("http", &web, "setSource");
  QDesktopServices::setUrlHandler("mailto", &mail, "setSource");
  QDesktopServices::setUrlHandler("file", &file, "setSource");

  EXPECT_TRUE(window.StartProgram(reader::kWebBrowserProgram, "open", "http://example.org/caf\xC3\xA9"));
  EXPECT_EQ(web.source().path(), QString::fromUtf8("/caf\xC3\xA9"));
  EXPECT_TRUE(window.StartProgram(reader::kWebBrowserProgram, "open", "mailto:reader@example.org"));
  EXPECT_EQ(mail.source().path(), "reader@example.org");

  for (const char* refused : {"file:///etc/passwd", "/etc/passwd", "example.org"}) {
    EXPECT_FALSE(window.StartProgram(reader::kWebBrowserProgram, "open", refused)) << refused;
  }
  EXPECT_FALSE(window.StartProgram("\\Windows\\other.exe", "open", "http://example.org/"));
  EXPECT_TRUE(file.source().isEmpty());

  for (const char* scheme : {"http", "mailto", "file"}) QDesktopServices::unsetUrlHandler(scheme);
}

}  // namespace
}  // namespace quorvel
