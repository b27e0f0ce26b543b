/*
 * Starts a private dbus-daemon and puts a recording notification service on it. PrivateSessionBus
 * gets a configuration from a script, launches the daemon with it and publishes the printed
 * address; a failed step leaves the address empty, which is what ok() tests. NotificationServer
 * then joins that bus on its own named connection, stores each Notify call and can send back the
 * signal of a click.
 */
#include "support/notification_server.h"

#include <QDBusMessage>

#include <cstdlib>

namespace lumidrop::testing {
namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");

}  // namespace

PrivateSessionBus::PrivateSessionBus() {
  // The bus's own configuration: it activates no service installed on the machine.
  QProcess configure;
  // The script receives the temporary folder and prints the path of the configuration on its
  // standard output.
  configure.start(QStringLiteral(LUMIDROP_PRIVATE_BUS_SCRIPT), {folder_.path()});
  if (!folder_.isValid() || !configure.waitForFinished(10000) || configure.exitCode() != 0)
    return;
  const QString config = QString::fromUtf8(configure.readAllStandardOutput()).trimmed();
  daemon_.start(QStringLiteral("dbus-daemon"),
                {QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"),
                 QStringLiteral("--print-address")});
  if (!daemon_.waitForStarted(5000))
    return;
  // Waits for a whole line, since the address may arrive in pieces; it gives up when 5 seconds
  // pass without output or the daemon ends.
  while (!daemon_.canReadLine() && daemon_.waitForReadyRead(5000)) {
  }
  address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
  if (!address_.isEmpty())
    ::setenv("DBUS_SESSION_BUS_ADDRESS", address_.toUtf8().constData(), 1);
}

PrivateSessionBus::~PrivateSessionBus() {
  daemon_.kill();
  daemon_.waitForFinished(5000);
}

NotificationServer::NotificationServer(const QString& address)
    : bus_(QDBusConnection::connectToBus(address, QStringLiteral("notification-server"))) {
  // The name is taken last, so a client that sees the service can already call Notify.
  registered_ = bus_.isConnected() &&
                bus_.registerObject(kPath, this, QDBusConnection::ExportScriptableSlots) &&
                bus_.registerService(kService);
}

NotificationServer::~NotificationServer() {
  bus_.unregisterService(kService);
  bus_.unregisterObject(kPath);
  // Qt keeps connections by name: without this, a later connectToBus with the same name would get
  // the old connection, whatever address it was given.
  QDBusConnection::disconnectFromBus(QStringLiteral("notification-server"));
}

uint NotificationServer::Notify(const QString& appName, uint, const QString& appIcon,
                                const QString& summary, const QString& body,
                                const QStringList& actions, const QVariantMap& hints, int timeout) {
  // Ids start at 1, as 0 is no valid id in the notification protocol. Id 3 is shown[2], as long as
  // a test removes nothing from shown.
  const uint id = static_cast<uint>(shown.size()) + 1;
  shown.push_back({id, appName, appIcon, summary, body, actions, hints, timeout});
  return id;
}

QStringList NotificationServer::GetCapabilities() {
  return {QStringLiteral("actions"), QStringLiteral("body")};
}

void NotificationServer::Click(uint id, const QString& key) {
  QDBusMessage signal =
      QDBusMessage::createSignal(kPath, kService, QStringLiteral("ActionInvoked"));
  signal << id << key;
  bus_.send(signal);
}

}  // namespace lumidrop::testing
