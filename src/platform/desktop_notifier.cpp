#include "platform/desktop_notifier.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QVariantMap>

namespace lumidrop {
namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
constexpr unsigned char kNormalUrgency = 1;
constexpr int kServerDefaultTimeout = -1;
constexpr int kNeverExpires = 0;

}  // namespace

DesktopNotifier::DesktopNotifier(QDBusConnection bus) : bus_(std::move(bus)) {
  if (!bus_.isConnected())
    return;
  bus_.connect(kService, kPath, kService, QStringLiteral("ActionInvoked"), this,
               SLOT(ActionInvoked(uint, QString)));
  bus_.connect(kService, kPath, kService, QStringLiteral("NotificationClosed"), this,
               SLOT(Closed(uint, uint)));
}

void DesktopNotifier::Notify(const QString& summary, const QString& body, const QString& category,
                             const std::vector<Action>& actions, Stay stay) {
  if (!bus_.isConnected())
    return;
  // Action keys are their index: the labels are what the desktop shows. "default" is a click
  // on the notification itself, which the service only offers when it is among them.
  QStringList actionList;
  if (!actions.empty())
    actionList << QStringLiteral("default") << actions.front().label;
  for (size_t i = 0; i < actions.size(); ++i) actionList << QString::number(i) << actions[i].label;
  QVariantMap hints;
  hints.insert(QStringLiteral("desktop-entry"), QStringLiteral("lumidrop"));
  hints.insert(QStringLiteral("category"), category);
  hints.insert(QStringLiteral("urgency"), QVariant::fromValue(kNormalUrgency));
  if (stay == Stay::kUntilSeen)
    hints.insert(QStringLiteral("resident"), true);
  QDBusMessage call =
      QDBusMessage::createMethodCall(kService, kPath, kService, QStringLiteral("Notify"));
  call << QStringLiteral("Lumidrop") << 0u << QStringLiteral("lumidrop") << summary << body
       << actionList << hints << (stay == Stay::kUntilSeen ? kNeverExpires : kServerDefaultTimeout);
  // Asked without waiting: a service that is slow or absent holds nothing up (an absent one is
  // an error reply, dropped).
  auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call), this);
  connect(watcher, &QDBusPendingCallWatcher::finished, this,
          [this, actions](QDBusPendingCallWatcher* done) {
            const QDBusPendingReply<uint> reply = *done;
            if (!reply.isError() && !actions.empty())
              shown_[reply.value()] = actions;
            done->deleteLater();
          });
}

void DesktopNotifier::ActionInvoked(uint id, const QString& key) {
  const auto shown = shown_.find(id);
  if (shown == shown_.end())
    return;
  // A click on the notification itself is its first action.
  bool number = key == QLatin1String("default");
  const int index = number ? 0 : key.toInt(&number);
  if (number && index >= 0 && static_cast<size_t>(index) < shown->second.size() &&
      shown->second[static_cast<size_t>(index)].run)
    shown->second[static_cast<size_t>(index)].run();
}

void DesktopNotifier::Closed(uint id, uint) {
  shown_.erase(id);
}

}  // namespace lumidrop
