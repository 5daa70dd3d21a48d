// The reader's guard against a second copy on one device folder, on Qt.
//
// The named lock is a lock file "<name>.lock" in the lock folder, held for
// as long as the guard lives; a lock left by a copy that died is taken
// over. The copy holding it listens on a local socket of the same name
// (Listen); a later copy asks there for a window by caption, and the
// holder brings its window to the front and says yes when the window's
// caption is that one. Used on the user-interface thread; a
// QCoreApplication must exist.
#pragma once

#include <QLocalServer>
#include <QLockFile>
#include <QPointer>
#include <QWidget>
#include <memory>
#include <string>

#include "view/reader/main_frame_startup.h"

namespace quorvel::platform {
using namespace quorvel::reader;

class SingleCopyGuard : public ISingleCopyGuard {
 public:
  // lockFolder must exist.
  explicit SingleCopyGuard(const std::string& lockFolder);
  ~SingleCopyGuard() override;
  SingleCopyGuard(const SingleCopyGuard&) = delete;
  SingleCopyGuard& operator=(const SingleCopyGuard&) = delete;

  bool Acquire(const std::string& name) override;
  // Waits a couple of seconds at most for the holder's answer; false when
  // there is no holder listening or it does not answer.
  bool BringToFront(const std::string& caption) override;

  // Only while the lock is ours: answers later copies for window.
  void Listen(QWidget* window);

 private:
  QString ServerName() const;
  void Answer(class QLocalSocket* socket);

  QString folder_;
  QString name_;
  std::unique_ptr<QLockFile> lock_;
  std::unique_ptr<QLocalServer> server_;
  QPointer<QWidget> window_;
};

}  // namespace quorvel::platform
