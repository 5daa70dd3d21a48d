/*
 * Lets one process own a lock file and lets later ones pass it a caption and a file over a local
 * socket. Acquire decides the role. A copy that gets the lock calls Listen, whose connections end
 * in Answer; a copy that is refused calls BringToFront, which blocks for a one-byte reply. Both
 * sides work out the socket's path from the same lock folder and name, so Acquire must come first
 * in either role.
 */
#include "platform/qt/single_copy_guard.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QTimer>

#include "platform/qt/entry_guard.h"

namespace quorvel::platform {

namespace {

// Milliseconds, given separately to connecting, sending and waiting for the reply.
constexpr int kAnswerWaitMs = 2000;

// Whether path is a folder (not a link) of this user that no one else may
// enter or list.
bool IsPrivateFolder(const QString& path) {
  // lstat does not follow a link, so a link fails the S_ISDIR test. Mode 0700 passes; 0750 leaves
  // 050 under the mask and is refused.
  struct stat st {};
  if (::lstat(QFile::encodeName(path).constData(), &st) != 0) return false;
  return S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 077) == 0;
}

// The folder for the socket, as the header says; empty when there is none.
QString SocketFolder() {
  const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
  if (!runtime.isEmpty() && IsPrivateFolder(runtime)) return runtime;
  const QString own = QDir::tempPath() + "/quorvel-" + QString::number(::geteuid());
  ::mkdir(QFile::encodeName(own).constData(), 0700);  // fails when it exists: checked below
  return IsPrivateFolder(own) ? own : QString();
}

}  // namespace

SingleCopyGuard::SingleCopyGuard(const std::string& lockFolder, int idleCloseMs)
    : folder_(QDir(QString::fromStdString(lockFolder)).absolutePath()), idleCloseMs_(idleCloseMs) {}

SingleCopyGuard::~SingleCopyGuard() {
  // Listening stops here, before the members are destroyed and the lock is released.
  if (server_) server_->close();
}

QString SingleCopyGuard::SocketPath() const {
  const QString folder = SocketFolder();
  if (folder.isEmpty()) return {};
  // One socket per lock file: the lock folder's hash keeps devices apart.
  const QByteArray hash = QCryptographicHash::hash(folder_.toUtf8(), QCryptographicHash::Sha1).toHex();
  // 16 of the 40 hex digits are kept, since Unix socket paths have a small length limit.
  return folder + "/" + name_ + "-" + QString::fromLatin1(hash.left(16));
}

bool SingleCopyGuard::Acquire(const std::string& name) {
  // Set even when the lock is refused, because BringToFront needs the name for SocketPath.
  name_ = QString::fromStdString(name);
  const QString path = folder_ + "/" + name_ + ".lock";
  auto lock = std::make_unique<QLockFile>(path);
  lock->setStaleLockTime(0);  // stale only when its process is gone
  if (!lock->tryLock(0)) return false;
  QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
  // Kept only on success: a non-null lock_ is what Listen takes as proof of ownership.
  lock_ = std::move(lock);
  return true;
}

bool SingleCopyGuard::BringToFront(const std::string& caption, const std::string& file) {
  const QString path = SocketPath();
  if (path.isEmpty()) return false;
  QLocalSocket socket;
  socket.connectToServer(path);
  if (!socket.waitForConnected(kAnswerWaitMs)) return false;
  QByteArray line = QByteArray::fromStdString(caption);
  line.truncate(line.indexOf('\t') >= 0 ? line.indexOf('\t') : line.size());  // a tab ends the caption
  // Encoding keeps tabs and newlines of the path out of the line: caption "Reader" and file "/a b"
  // give "Reader", a tab, then "%2Fa%20b".
  if (!file.empty()) line += '\t' + QByteArray::fromStdString(file).toPercentEncoding();
  // At most 16383 bytes pass, so with the newline the line just fits the limit of 16384.
  if (line.size() >= kMaxLineBytes) return false;  // more than any path: the holder would not answer
  socket.write(line + "\n");
  if (!socket.waitForBytesWritten(kAnswerWaitMs)) return false;
  if (!socket.waitForReadyRead(kAnswerWaitMs)) return false;
  return socket.read(1) == "1";
}

void SingleCopyGuard::Listen(QWidget* window, std::function<void(const std::string& file)> openFile,
                             QString programCaption) {
  if (!lock_ || server_) return;
  const QString path = SocketPath();
  if (path.isEmpty()) return;
  window_ = window;
  openFile_ = std::move(openFile);
  programCaption_ = std::move(programCaption);
  server_ = std::make_unique<QLocalServer>();
  server_->setSocketOptions(QLocalServer::UserAccessOption);
  QLocalServer::removeServer(path);  // the lock is ours: a socket there was left by a copy that died
  if (!server_->listen(path)) return;
  QObject::connect(server_.get(), &QLocalServer::newConnection, server_.get(), Guarded([this] {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
      socket->setReadBufferSize(kMaxLineBytes);
      QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
      QObject::connect(socket, &QLocalSocket::readyRead, socket, Guarded([this, socket] { Answer(socket); }));
      // The socket is the timer's context, so the timer lapses if the socket is deleted first.
      QTimer::singleShot(idleCloseMs_, socket, Guarded([socket] {
        socket->abort();
        socket->deleteLater();
      }));
    }
  }));
}

void SingleCopyGuard::Answer(QLocalSocket* socket) {
  // readyRead may bring part of a line: return and wait for more, unless the buffer is already
  // full.
  if (!socket->canReadLine()) {
    if (socket->bytesAvailable() >= kMaxLineBytes) {  // a line longer than any caption
      socket->abort();
      socket->deleteLater();
    }
    return;
  }
  const QByteArray line = socket->readLine(kMaxLineBytes + 1);
  // One line per connection: bytes arriving later must not start a second answer.
  QObject::disconnect(socket, &QLocalSocket::readyRead, nullptr, nullptr);
  if (!line.endsWith('\n')) {
    socket->abort();
    socket->deleteLater();
    return;
  }
  const QByteArray body = line.chopped(1);
  const qsizetype tab = body.indexOf('\t');
  const QString caption = QString::fromUtf8(tab < 0 ? body : body.left(tab));
  const std::string file = tab < 0 ? std::string() : QByteArray::fromPercentEncoding(body.mid(tab + 1)).toStdString();
  // window_ becomes null when the window is destroyed; a missing or hidden window is answered with
  // "0".
  const bool found = window_ != nullptr && window_->isVisible() &&
                     (window_->windowTitle() == caption || (!programCaption_.isEmpty() && caption == programCaption_));
  if (found) {
    if (window_->isMinimized()) window_->showNormal();
    window_->raise();
    window_->activateWindow();
  }
  socket->write(found ? "1" : "0");
  socket->flush();
  socket->disconnectFromServer();
  if (found && !file.empty() && openFile_) {
    // The callback is copied, so it does not depend on the guard still existing; destroying the
    // window first cancels the call.
    QTimer::singleShot(0, window_.data(), Guarded([open = openFile_, file] { open(file); }));
  }
}

}  // namespace quorvel::platform
