// The single-copy service on Qt: a guard against a second copy on one device folder.
//
// The named lock is a lock file "<name>.lock" in the lock folder (owner
// read and write only), held for as long as the guard lives; a lock left
// by a copy that died is taken over. The copy holding it listens on a
// local socket (Listen); a later copy asks there for a window by caption,
// and the holder brings its window to the front and says yes when the
// window's caption is that one. The line is the caption, then, when a file
// is handed over, a tab and the file's path percent-encoded (so any byte of
// a path travels); the holder opens the file only when the caption matched.
//
// The socket lies in $XDG_RUNTIME_DIR when that is a folder of this user
// that no one else may enter, else in "quorvel-UID" in the temporary
// folder (made owner-only; refused when it is a link, another user's, or
// open to others, and then there is no socket: the guard only locks). The
// socket itself is owner-only; a socket left there by a copy that died is
// removed by the next holder. A connection sends one line of at most
// kMaxLineBytes; a longer one, or a connection that has not sent its line
// within the idle time, is closed unanswered.
//
// Used on the user-interface thread; a QCoreApplication must exist.
#pragma once

#include <QLocalServer>
#include <QLockFile>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>

#include "platform/single_copy.h"

namespace quorvel::platform {

class SingleCopyGuard : public ISingleCopyGuard {
 public:
  // The newline included: room for a caption and the longest path encoded.
  static constexpr qsizetype kMaxLineBytes = 16384;
  static constexpr int kIdleCloseMs = 3000;

  // lockFolder must exist. idleCloseMs: how long a connection may stay
  // open without having sent its line.
  explicit SingleCopyGuard(const std::string& lockFolder, int idleCloseMs = kIdleCloseMs);
  ~SingleCopyGuard() override;
  SingleCopyGuard(const SingleCopyGuard&) = delete;
  SingleCopyGuard& operator=(const SingleCopyGuard&) = delete;

  bool Acquire(const std::string& name) override;
  // Waits a couple of seconds at most for the holder's answer; false when
  // there is no holder listening or it does not answer.
  bool BringToFront(const std::string& caption, const std::string& file) override;

  // Only while the lock is ours: answers later copies for window, and
  // calls openFile (when set) with each file handed over, after the answer
  // has gone, from the event loop. A copy asking for programCaption (when
  // not empty) is answered too, whatever the window's caption shows now
  // (a reader's caption is the open title's name).
  void Listen(QWidget* window, std::function<void(const std::string& file)> openFile = {},
              QString programCaption = {});

  // Where the socket for the name given to Acquire lies; empty when no
  // private folder could be had.
  QString SocketPath() const;

 private:
  void Answer(class QLocalSocket* socket);

  QString folder_;
  int idleCloseMs_;
  QString name_;
  std::unique_ptr<QLockFile> lock_;
  std::unique_ptr<QLocalServer> server_;
  QPointer<QWidget> window_;
  std::function<void(const std::string& file)> openFile_;
  QString programCaption_;
};

}  // namespace quorvel::platform
