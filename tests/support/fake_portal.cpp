/*
 * Plays the desktop's file chooser over D-Bus. OpenFile records the call and returns a request
 * path at once; the outcome comes later, as a Response signal on that path, as the service name
 * vanishing, or as a Close call on a request object kept open. The public fields choose among
 * these and must be set before the call or, for the delayed answer, before its timer fires.
 */
#include "support/fake_portal.h"

#include <QDBusMessage>
#include <QTimer>

namespace lumidrop::testing {
namespace {

const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");

// The request object of an open chooser: a Close from the program ends it.
class PortalRequest : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Request")

 public:
  // The flag belongs to the FakePortal that also owns this request, so the reference stays valid
  // as long as the request does.
  explicit PortalRequest(bool& closed) : closed_(closed) {}

 public slots:
  Q_SCRIPTABLE void Close() { closed_ = true; }

 private:
  bool& closed_;
};

}  // namespace

FakePortal::FakePortal(const QString& address)
    : bus_(QDBusConnection::connectToBus(address, QStringLiteral("portal"))) {
  // The object is registered before the name, so a client that sees the service appear finds the
  // chooser already there.
  ok = bus_.registerObject(QStringLiteral("/org/freedesktop/portal/desktop"), this,
                           QDBusConnection::ExportScriptableSlots) &&
       bus_.registerService(kService);
}

FakePortal::~FakePortal() {
  bus_.unregisterService(kService);
  QDBusConnection::disconnectFromBus(QStringLiteral("portal"));
}

QDBusObjectPath FakePortal::OpenFile(const QString&, const QString& dialogTitle,
                                     const QVariantMap& given) {
  ++asked;
  title = dialogTitle;
  options = given;
  // The path follows the portal's rule for callers: sender ":1.42" with token "t" gives
  // ".../request/1_42/t", which the program can work out and listen on beforehand.
  QString sender = message().service().mid(1);
  sender.replace('.', '_');
  const QString path = "/org/freedesktop/portal/desktop/request/" + sender + "/" +
                       given.value("handle_token").toString();
  if (staysOpen) {
    request_ = std::make_unique<PortalRequest>(closed);
    bus_.registerObject(path, request_.get(), QDBusConnection::ExportScriptableSlots);
    return QDBusObjectPath(path);
  }
  // The delay lets the method's reply, with the request path, go out before the signal.
  QTimer::singleShot(50, this, [this, path] {
    if (leaves) {
      bus_.unregisterService(kService);
      return;
    }
    QDBusMessage response =
        QDBusMessage::createSignal(path, "org.freedesktop.portal.Request", "Response");
    QVariantMap results;
    if (answer == 0)
      results.insert("uris", QStringList{chosenUri});
    response << answer << results;
    bus_.send(response);
  });
  return QDBusObjectPath(path);
}

}  // namespace lumidrop::testing

#include "fake_portal.moc"
