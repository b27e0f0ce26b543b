/*
 * Answers whether a tray can show the icon, from one of two sources chosen at construction and
 * kept for the object's life. With a watcher on the session bus, D-Bus signals trigger a fresh
 * property query; otherwise a timer repeats Qt's check. Either way a handler notes the old answer,
 * updates the flags and lets Report compare.
 */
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
  // Qt puts the icon on the bus when a watcher runs as it starts, and then keeps to it.
  viaBus_ =
      bus.isConnected() && bus.interface() && bus.interface()->isServiceRegistered(kWatcherService);
  if (!viaBus_) {
    // Read before the timer starts, so the first tick announces only a real change.
    xembedThere_ = QSystemTrayIcon::isSystemTrayAvailable();
    connect(&xembedTimer_, &QTimer::timeout, this, &TrayHostWatch::CheckXembed);
    xembedTimer_.start(kRecheckMilliseconds);
    return;
  }
  watcher_.setConnection(bus);
  watcher_.addWatchedService(kWatcherService);
  watcher_.setWatchMode(QDBusServiceWatcher::WatchForRegistration |
                        QDBusServiceWatcher::WatchForUnregistration);
  connect(&watcher_, &QDBusServiceWatcher::serviceRegistered, this, &TrayHostWatch::AskHost);
  connect(&watcher_, &QDBusServiceWatcher::serviceUnregistered, this, &TrayHostWatch::WatcherGone);
  // These signals only prompt a query; AskHost reads the host's state from the property itself.
  for (const char* signal : {"StatusNotifierHostRegistered", "StatusNotifierHostUnregistered"})
    bus.connect(kWatcherService, kWatcherPath, kWatcherService, QString::fromLatin1(signal), this,
                SLOT(AskHost()));
  // Sets the initial state; nobody can be connected to changed() yet, so the owner must read
  // Available() itself.
  AskHost();
}

// before must be taken ahead of any flag change, or the change goes unannounced.
void TrayHostWatch::Report(bool before) {
  if (Available() != before)
    emit changed();
}

void TrayHostWatch::AskHost() {
  const bool before = Available();
  QDBusMessage get = QDBusMessage::createMethodCall(
      kWatcherService, kWatcherPath, QStringLiteral("org.freedesktop.DBus.Properties"),
      QStringLiteral("Get"));
  get << kWatcherService << QStringLiteral("IsStatusNotifierHostRegistered");
  // Blocks the calling thread for up to 2000 ms; an error or timeout counts as no watcher.
  const QDBusMessage reply = QDBusConnection::sessionBus().call(get, QDBus::Block, 2000);
  watcherThere_ = reply.type() == QDBusMessage::ReplyMessage;
  hostThere_ = watcherThere_ && !reply.arguments().isEmpty() &&
               reply.arguments().first().value<QDBusVariant>().variant().toBool();
  Report(before);
}

void TrayHostWatch::WatcherGone() {
  const bool before = Available();
  watcherThere_ = false;
  hostThere_ = false;
  Report(before);
}

void TrayHostWatch::CheckXembed() {
  const bool before = Available();
  xembedThere_ = QSystemTrayIcon::isSystemTrayAvailable();
  Report(before);
}

bool TrayHostWatch::Available() const {
  return viaBus_ ? watcherThere_ && hostThere_ : xembedThere_;
}

}  // namespace lumidrop
