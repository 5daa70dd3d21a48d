/*
 * Keeps one holder for each name and folder by a lock file, and lets a later copy ask that holder
 * over a local socket to raise its window. Acquire has to come first: even when it fails, it sets
 * the name from which ServerName builds the socket's name. The request is one line with the
 * caption, the answer a single "1" or "0".
 */
#include "view/qt/single_copy_guard.h"

#include <QCryptographicHash>
#include <QDir>
#include <QLocalSocket>

namespace quorvel::platform {

namespace {
// The limit of each wait in BringToFront, not of their sum: three waits can take up to 6000 ms.
constexpr int kAnswerWaitMs = 2000;
}

SingleCopyGuard::SingleCopyGuard(const std::string& lockFolder)
    : folder_(QDir(QString::fromStdString(lockFolder)).absolutePath()) {}

SingleCopyGuard::~SingleCopyGuard() {
  if (server_) server_->close();
}

QString SingleCopyGuard::ServerName() const {
  // One socket per lock file: the folder's hash keeps devices apart.
  const QByteArray hash = QCryptographicHash::hash(folder_.toUtf8(), QCryptographicHash::Sha1).toHex();
  return name_ + "-" + QString::fromLatin1(hash.left(16));
}

bool SingleCopyGuard::Acquire(const std::string& name) {
  name_ = QString::fromStdString(name);
  auto lock = std::make_unique<QLockFile>(folder_ + "/" + name_ + ".lock");
  lock->setStaleLockTime(0);  // stale only when its process is gone
  if (!lock->tryLock(0)) return false;
  lock_ = std::move(lock);
  return true;
}

bool SingleCopyGuard::BringToFront(const std::string& caption) {
  QLocalSocket socket;
  socket.connectToServer(ServerName());
  if (!socket.waitForConnected(kAnswerWaitMs)) return false;
  socket.write(QByteArray::fromStdString(caption) + "\n");
  if (!socket.waitForBytesWritten(kAnswerWaitMs)) return false;
  if (!socket.waitForReadyRead(kAnswerWaitMs)) return false;
  return socket.read(1) == "1";
}

void SingleCopyGuard::Listen(QWidget* window) {
  if (!lock_ || server_) return;
  window_ = window;
  server_ = std::make_unique<QLocalServer>();
  // Allowed only because the lock is held: no living holder can own this socket name.
  QLocalServer::removeServer(ServerName());  // a socket left by a copy that died
  if (!server_->listen(ServerName())) return;
  QObject::connect(server_.get(), &QLocalServer::newConnection, server_.get(), [this] {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
      QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
      QObject::connect(socket, &QLocalSocket::readyRead, socket, [this, socket] { Answer(socket); });
    }
  });
}

void SingleCopyGuard::Answer(QLocalSocket* socket) {
  // readyRead may come with part of the line; the caption is compared only once its newline is
  // there.
  if (!socket->canReadLine()) return;
  const QString caption = QString::fromUtf8(socket->readLine().chopped(1));
  const bool found = window_ != nullptr && window_->isVisible() && window_->windowTitle() == caption;
  if (found) {
    if (window_->isMinimized()) window_->showNormal();
    window_->raise();
    window_->activateWindow();
  }
  socket->write(found ? "1" : "0");
  socket->flush();
  socket->disconnectFromServer();
}

}  // namespace quorvel::platform
