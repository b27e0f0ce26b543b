#include "shell/tray_host_watch.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QSystemTrayIcon>

namespace lumidrop {
namespace {

const QString kWatcherService = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString kWatcherPath = QStringLiteral("/StatusNotifierWatcher");

}  // namespace

TrayHostWatch::TrayHostWatch() {
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected())
    return;
  // Qt puts the icon on the bus when a watcher runs as it starts, and then keeps to it.
  viaBus_ = bus.interface() && bus.interface()->isServiceRegistered(kWatcherService);
  if (!viaBus_)
    return;
  watcher_.setConnection(bus);
  watcher_.addWatchedService(kWatcherService);
  watcher_.setWatchMode(QDBusServiceWatcher::WatchForRegistration |
                        QDBusServiceWatcher::WatchForUnregistration);
  connect(&watcher_, &QDBusServiceWatcher::serviceRegistered, this, &TrayHostWatch::AskHost);
  connect(&watcher_, &QDBusServiceWatcher::serviceUnregistered, this, &TrayHostWatch::WatcherGone);
  for (const char* signal : {"StatusNotifierHostRegistered", "StatusNotifierHostUnregistered"})
    bus.connect(kWatcherService, kWatcherPath, kWatcherService, QString::fromLatin1(signal), this,
                SLOT(AskHost()));
  AskHost();
}

void TrayHostWatch::AskHost() {
  QDBusMessage get = QDBusMessage::createMethodCall(
      kWatcherService, kWatcherPath, QStringLiteral("org.freedesktop.DBus.Properties"),
      QStringLiteral("Get"));
  get << kWatcherService << QStringLiteral("IsStatusNotifierHostRegistered");
  const QDBusMessage reply = QDBusConnection::sessionBus().call(get, QDBus::Block, 2000);
  watcherThere_ = reply.type() == QDBusMessage::ReplyMessage;
  hostThere_ = watcherThere_ && !reply.arguments().isEmpty() &&
               reply.arguments().first().value<QDBusVariant>().variant().toBool();
}

void TrayHostWatch::WatcherGone() {
  watcherThere_ = false;
  hostThere_ = false;
}

bool TrayHostWatch::Available() {
  if (viaBus_)
    return watcherThere_ && hostThere_;
  if (!lastCheck_.isValid() || lastCheck_.elapsed() >= kRecheckMilliseconds) {
    lastCheck_.start();
    xembedThere_ = QSystemTrayIcon::isSystemTrayAvailable();
  }
  return xembedThere_;
}

}  // namespace lumidrop
