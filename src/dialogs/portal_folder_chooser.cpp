#include "dialogs/portal_folder_chooser.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QDBusReply>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QUrl>
#include <QVariantMap>
#include <QWidget>

#include "dialogs/serve_events.h"
#include "platform/termination_signal.h"

namespace lumidrop {
namespace {

const QString kPortal = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kFileChooser = QStringLiteral("org.freedesktop.portal.FileChooser");
const QString kRequest = QStringLiteral("org.freedesktop.portal.Request");

// Receives the one Response of a portal request.
class PortalResponse : public QObject {
  Q_OBJECT

 public:
  bool received = false;
  uint code = 2;
  QVariantMap results;

 public slots:
  void Response(uint response, const QVariantMap& values) {
    received = true;
    code = response;
    results = values;
  }
};

bool PortalRuns(QDBusConnection& bus) {
  QDBusConnectionInterface* names = bus.interface();
  if (!names)
    return false;
  if (names->isServiceRegistered(kPortal))
    return true;
  const QDBusReply<QStringList> activatable = names->activatableServiceNames();
  return activatable.isValid() && activatable.value().contains(kPortal);
}

// The portal's name for a window of this program: on X11 its id; elsewhere none (Wayland asks
// for an exported handle, which Qt does not give).
QString ParentWindow(QWidget* owner) {
  if (!owner || !QGuiApplication::platformName().startsWith(QLatin1String("xcb")))
    return {};
  return QStringLiteral("x11:%1").arg(owner->window()->winId(), 0, 16);
}

}  // namespace

std::optional<QString> ChooseFolderThroughPortal(QWidget* owner, const QString& title,
                                                 const QString& current, QDBusConnection bus) {
  if (!bus.isConnected() || !PortalRuns(bus))
    return std::nullopt;
  // The answer comes as a signal from an object whose path the token fixes: listened for
  // before asking, so that a quick answer is not missed.
  static int requests = 0;
  const QString token = QStringLiteral("lumidrop%1").arg(++requests);
  QString sender = bus.baseService().mid(1);
  sender.replace(QLatin1Char('.'), QLatin1Char('_'));
  const QString requestPath =
      QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2").arg(sender, token);
  PortalResponse response;
  bus.connect(kPortal, requestPath, kRequest, QStringLiteral("Response"), &response,
              SLOT(Response(uint, QVariantMap)));

  QVariantMap options;
  options.insert(QStringLiteral("handle_token"), token);
  options.insert(QStringLiteral("modal"), true);
  options.insert(QStringLiteral("directory"), true);
  if (!current.isEmpty()) {
    QByteArray folder = current.toUtf8();
    folder.append('\0');  // the portal takes a NUL-terminated byte string
    options.insert(QStringLiteral("current_folder"), folder);
  }
  QDBusMessage call = QDBusMessage::createMethodCall(kPortal, kPortalPath, kFileChooser,
                                                     QStringLiteral("OpenFile"));
  call << ParentWindow(owner) << title << options;
  // Asked without blocking the window thread: the windows go on painting meanwhile.
  QDBusPendingCall pending = bus.asyncCall(call, 10000);
  // The program ends while the desktop's chooser is open: it is closed with it (waited for
  // briefly, so that the message leaves before the program), and nothing was chosen.
  const auto closeForTermination = [&] {
    bus.disconnect(kPortal, requestPath, kRequest, QStringLiteral("Response"), &response,
                   SLOT(Response(uint, QVariantMap)));
    bus.call(
        QDBusMessage::createMethodCall(kPortal, requestPath, kRequest, QStringLiteral("Close")),
        QDBus::Block, 1000);
    return QString();
  };
  ServeEventsUntil([&pending] { return pending.isFinished() || TerminationRequested(); });
  if (TerminationRequested())
    return closeForTermination();
  if (pending.isError()) {
    bus.disconnect(kPortal, requestPath, kRequest, QStringLiteral("Response"), &response,
                   SLOT(Response(uint, QVariantMap)));
    return std::nullopt;
  }
  // A portal that goes away while its chooser is open never answers: Qt's dialog then. Looked
  // for once a second while the chooser is open.
  QElapsedTimer sinceLook;
  sinceLook.start();
  const auto portalGone = [&] {
    if (sinceLook.elapsed() < 1000)
      return false;
    sinceLook.restart();
    return !bus.interface()->isServiceRegistered(kPortal).value();
  };
  ServeEventsUntil([&] { return response.received || TerminationRequested() || portalGone(); });
  if (!response.received && TerminationRequested())
    return closeForTermination();
  bus.disconnect(kPortal, requestPath, kRequest, QStringLiteral("Response"), &response,
                 SLOT(Response(uint, QVariantMap)));
  if (!response.received)
    return std::nullopt;  // the portal went away: Qt's dialog instead
  switch (response.code) {
    case 0: {
      const QStringList uris = response.results.value(QStringLiteral("uris")).toStringList();
      return uris.isEmpty() ? QString() : QUrl(uris.first()).toLocalFile();
    }
    default:
      // 1: cancelled; 2: "ended some other way", which is what the desktop's chooser answers
      // when it is closed with Escape or its close box. Either way the user closed it: no
      // second chooser.
      return QString();
  }
}

}  // namespace lumidrop

#include "portal_folder_chooser.moc"
