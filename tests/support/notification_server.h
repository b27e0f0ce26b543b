#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariantMap>
#include <vector>

namespace lumidrop::testing {

// A session bus of the test's own: dbus-daemon started before the application, its address in
// DBUS_SESSION_BUS_ADDRESS, so that Qt's session bus is this one. It activates no service
// installed on the machine. ok() is false where dbus-daemon cannot be started.
class PrivateSessionBus {
 public:
  PrivateSessionBus();
  ~PrivateSessionBus();
  bool ok() const { return !address_.isEmpty(); }
  const QString& Address() const { return address_; }

 private:
  QTemporaryDir folder_;
  QProcess daemon_;
  QString address_;
};

// Stands in for the desktop's notification service on a bus: records what it is sent, and
// clicks actions as a user would.
class NotificationServer : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

 public:
  struct Shown {
    uint id;
    QString appName, appIcon, summary, body;
    QStringList actions;
    QVariantMap hints;
    int timeout = -1;
  };
  // Takes the service's name on a connection of its own to the bus at address.
  explicit NotificationServer(const QString& address);
  ~NotificationServer() override;
  bool ok() const { return registered_; }
  // Sends ActionInvoked for a notification, as a click on one of its buttons does.
  void Click(uint id, const QString& key);

  std::vector<Shown> shown;

 public slots:
  Q_SCRIPTABLE uint Notify(const QString& appName, uint replacesId, const QString& appIcon,
                           const QString& summary, const QString& body, const QStringList& actions,
                           const QVariantMap& hints, int timeout);
  Q_SCRIPTABLE QStringList GetCapabilities();

 private:
  QDBusConnection bus_;
  bool registered_ = false;
};

}  // namespace lumidrop::testing
