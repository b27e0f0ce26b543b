#include "platform/single_instance.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QStandardPaths>

namespace lumidrop {
namespace {

constexpr char kActivate[] = "activate\n";

// A real folder (no link) owned by this user, with no access for anyone else.
bool IsPrivateFolder(const QString& folder) {
  struct stat st;
  const QByteArray path = QFile::encodeName(folder);
  return ::lstat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid() &&
         (st.st_mode & 077) == 0;
}

// Makes the folder if it is missing; an existing one that is ours but open to others is closed.
bool MakePrivateFolder(const QString& folder) {
  const QByteArray path = QFile::encodeName(folder);
  if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST)
    return false;
  struct stat st;
  if (::lstat(path.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid())
    return false;
  if ((st.st_mode & 077) != 0 && ::chmod(path.constData(), 0700) != 0)
    return false;
  return IsPrivateFolder(folder);
}

}  // namespace

QString SingleInstanceLock::PrivateRuntimeFolder() {
  const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
  if (!runtime.isEmpty() && IsPrivateFolder(runtime))
    return runtime;
  // The session's folder is there when only the variable is missing (a terminal that lost it).
  const QString session = QStringLiteral("/run/user/%1").arg(::getuid());
  if (IsPrivateFolder(session))
    return session;
  // Under the user's own cache folder, which no other user can have made first.
  const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
  if (!cache.isEmpty() && QDir().mkpath(cache)) {
    const QString own = cache + QStringLiteral("/lumidrop-runtime");
    if (MakePrivateFolder(own))
      return own;
  }
  // Last, a new folder of a name nobody could guess: private, but a second start will not
  // find it (two instances then run).
  QByteArray pattern = QFile::encodeName(QDir::tempPath() + QStringLiteral("/lumidrop-XXXXXX"));
  if (::mkdtemp(pattern.data()) && IsPrivateFolder(QFile::decodeName(pattern)))
    return QFile::decodeName(pattern);
  return QString();
}

SingleInstanceLock::Outcome SingleInstanceLock::Acquire() {
  const QString folder = PrivateRuntimeFolder();
  if (folder.isEmpty())
    return Outcome::kNoSafeFolder;
  const QString socketPath = folder + QStringLiteral("/LumidropApplication.socket");
  lock_ = std::make_unique<QLockFile>(folder + QStringLiteral("/LumidropApplication.lock"));
  lock_->setStaleLockTime(0);  // only a lock whose process is gone is stale
  if (!lock_->tryLock(0)) {
    lock_.reset();
    QLocalSocket socket;
    socket.connectToServer(socketPath);
    if (socket.waitForConnected(1000)) {
      // The launcher's activation token lets the running instance take the focus on Wayland.
      QByteArray message = kActivate;
      const QByteArray token = qgetenv("XDG_ACTIVATION_TOKEN");
      if (!token.isEmpty() && !token.contains('\n'))
        message += "token " + token + "\n";
      // Any name, line ends included, passes as base64.
      if (!chooseFolder_.isEmpty())
        message += "choose " + chooseFolder_.toUtf8().toBase64() + "\n";
      socket.write(message);
      socket.waitForBytesWritten(1000);
      socket.disconnectFromServer();
    }
    return Outcome::kAnotherRuns;
  }
  // The lock is ours, so a socket file left there is an earlier instance's.
  QLocalServer::removeServer(socketPath);
  server_ = std::make_unique<QLocalServer>();
  server_->setSocketOptions(QLocalServer::UserAccessOption);
  if (server_->listen(socketPath)) {
    connect(server_.get(), &QLocalServer::newConnection, this, [this] {
      while (QLocalSocket* socket = server_->nextPendingConnection()) {
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
          const QByteArray message = socket->readAll();
          if (message.startsWith("activate")) {
            QString token, folder;
            for (const QByteArray& line : message.split('\n')) {
              if (line.startsWith("token "))
                token = QString::fromUtf8(line.mid(6));
              else if (line.startsWith("choose "))
                folder = QString::fromUtf8(QByteArray::fromBase64(line.mid(7)));
            }
            emit activationRequested(token);
            if (!folder.isEmpty())
              emit chooseRequested(folder);
          }
          socket->disconnectFromServer();
        });
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
      }
    });
  }
  return Outcome::kFirst;
}

void SingleInstanceLock::Release() {
  server_.reset();
  lock_.reset();
}

}  // namespace lumidrop
