#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <map>

namespace lumidrop {

// Desktop notifications through org.freedesktop.Notifications on the session bus, the service
// every desktop runs (GNOME Shell, Plasma, xfce4-notifyd, dunst, mako). Calls never wait for
// the service, and where none runs nothing is shown. Notifications are of normal urgency, so a
// desktop's do-not-disturb keeps them out of sight as it does any application's; each names
// Lumidrop's desktop entry, so the desktop groups them under Lumidrop.
class DesktopNotifier : public QObject {
  Q_OBJECT

 public:
  // An action button of a notification: its label and what it does when clicked.
  struct Action {
    QString label;
    std::function<void()> run;
  };

  explicit DesktopNotifier(QDBusConnection bus = QDBusConnection::sessionBus());

  // How long a notification stays: as the service decides, or until the user has seen it (no
  // expiry, kept in the service's list where it has one).
  enum class Stay { kServerDefault, kUntilSeen };

  // category: the notification service's category hint ("device.added", "transfer.complete",
  // "transfer.error"). A click on the notification itself does what its first action does.
  void Notify(const QString& summary, const QString& body, const QString& category,
              const std::vector<Action>& actions = {}, Stay stay = Stay::kServerDefault);

 private slots:
  void ActionInvoked(uint id, const QString& key);
  void Closed(uint id, uint reason);

 private:
  QDBusConnection bus_;
  // The actions of the notifications still shown, by the id the service gave them.
  std::map<uint, std::vector<Action>> shown_;
};

}  // namespace lumidrop
