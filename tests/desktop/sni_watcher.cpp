// A StatusNotifierItem watcher and host for the desktop test, as KDE Plasma, xfce4-panel and
// GNOME's AppIndicator extension run one: once an item has registered and two seconds have
// passed (start-up settles), it reads the menu the last registered item exports, then counts
// that item's icon and tooltip signals while it idles.
// Prints "menu: <labels>", "signals: <count>" and "connections: <new bus connections>"; exit 1
// when no item came.
// Usage: sni_watcher SECONDS-TO-WAIT-FOR-AN-ITEM SECONDS-TO-COUNT [layout-only]
#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>
#include <QElapsedTimer>
#include <QTimer>
#include <cstdio>
#include <cstring>

namespace {

class Watcher : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
  Q_PROPERTY(bool IsStatusNotifierHostRegistered READ hostRegistered)
  Q_PROPERTY(int ProtocolVersion READ protocolVersion)
  Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ items)

 public:
  bool hostRegistered() const { return true; }
  int protocolVersion() const { return 0; }
  QStringList items() const { return items_; }
  // The item registered last: an icon hidden and shown again registers anew.
  QString lastItem() const { return items_.isEmpty() ? QString() : items_.last(); }

 public slots:
  void RegisterStatusNotifierItem(const QString& service, const QDBusMessage& message) {
    // Qt registers its own bus name; an item may also give a path.
    items_ << (service.startsWith('/') ? message.service() + service : service);
  }
  void RegisterStatusNotifierHost(const QString&) {}

 signals:
  void StatusNotifierItemRegistered(const QString&);
  void StatusNotifierHostRegistered();

 private:
  QStringList items_;
};

class SignalCounter : public QObject {
  Q_OBJECT
 public:
  int count = 0;
  int connections = 0;
 public slots:
  void Count() { ++count; }
  // A name that appears with no owner before it, unique (":1.42"): a new bus connection.
  void NameOwnerChanged(const QString& name, const QString& oldOwner, const QString&) {
    if (name.startsWith(':') && oldOwner.isEmpty())
      ++connections;
  }
};

// The labels of a dbusmenu layout's top items: (id, properties, children).
QStringList LabelsOf(const QDBusArgument& layout) {
  QStringList labels;
  int id = 0;
  QVariantMap properties;
  layout.beginStructure();
  layout >> id >> properties;
  layout.beginArray();
  while (!layout.atEnd()) {
    QDBusVariant child;
    layout >> child;
    const QDBusArgument item = child.variant().value<QDBusArgument>();
    int childId = 0;
    QVariantMap childProperties;
    item.beginStructure();
    item >> childId >> childProperties;
    item.endStructure();
    if (childProperties.value("type").toString() != "separator")
      labels << childProperties.value("label").toString();
  }
  layout.endArray();
  layout.endStructure();
  return labels;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const int waitSeconds = argc > 1 ? std::atoi(argv[1]) : 20;
  const int countSeconds = argc > 2 ? std::atoi(argv[2]) : 10;
  // Hosts differ: some announce that they open the menu (AboutToShow) before they read it,
  // others (xfce4-panel) read its layout alone.
  const bool announce = argc <= 3 || std::strcmp(argv[3], "layout-only") != 0;
  QDBusConnection bus = QDBusConnection::sessionBus();
  Watcher watcher;
  if (!bus.registerObject("/StatusNotifierWatcher", &watcher,
                          QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllProperties |
                              QDBusConnection::ExportAllSignals) ||
      !bus.registerService("org.kde.StatusNotifierWatcher")) {
    std::fprintf(stderr, "cannot register the watcher\n");
    return 2;
  }
  std::printf("watcher ready\n");
  std::fflush(stdout);
  SignalCounter counter;
  QTimer wait;
  QElapsedTimer clock;
  clock.start();
  int settled = 0;
  bool asking = false, done = false;
  QString lastError;
  // Every call is asynchronous: the watcher always answers an item that registers meanwhile
  // (an item's registration waits for the watcher's reply).
  const auto finish = [&](const QString& service, const QString& path, const QStringList& labels) {
    done = true;
    wait.stop();
    if (labels.isEmpty())
      std::fprintf(stderr, "no menu from %s %s: %s\n", qPrintable(service), qPrintable(path),
                   qPrintable(lastError));
    std::printf("menu: %s\n", qPrintable(labels.join(" | ")));
    std::fflush(stdout);
    for (const char* signal : {"NewIcon", "NewToolTip", "NewTitle"})
      bus.connect(service, path, "org.kde.StatusNotifierItem", signal, &counter, SLOT(Count()));
    bus.connect("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                "NameOwnerChanged", &counter, SLOT(NameOwnerChanged(QString, QString, QString)));
    QTimer::singleShot(countSeconds * 1000, [&] {
      std::printf("signals: %d\n", counter.count);
      std::printf("connections: %d\n", counter.connections);
      app.exit(0);
    });
  };
  const auto ask = [&](const QString& service, const QString& path) {
    asking = true;
    QDBusMessage get =
        QDBusMessage::createMethodCall(service, path, "org.freedesktop.DBus.Properties", "Get");
    get << QString("org.kde.StatusNotifierItem") << QString("Menu");
    auto* pending = new QDBusPendingCallWatcher(bus.asyncCall(get, 2000), &app);
    QObject::connect(pending, &QDBusPendingCallWatcher::finished, [&, service, path, pending] {
      pending->deleteLater();
      const QDBusMessage reply = pending->reply();
      if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        lastError = reply.errorMessage();
        asking = false;
        return;
      }
      const QString menu =
          reply.arguments().first().value<QDBusVariant>().variant().value<QDBusObjectPath>().path();
      if (announce) {
        QDBusMessage show =
            QDBusMessage::createMethodCall(service, menu, "com.canonical.dbusmenu", "AboutToShow");
        show << 0;
        bus.asyncCall(show, 2000);
      }
      QDBusMessage getLayout =
          QDBusMessage::createMethodCall(service, menu, "com.canonical.dbusmenu", "GetLayout");
      getLayout << 0 << -1 << QStringList();
      auto* layoutCall = new QDBusPendingCallWatcher(bus.asyncCall(getLayout, 2000), &app);
      QObject::connect(
          layoutCall, &QDBusPendingCallWatcher::finished, [&, service, path, layoutCall] {
            layoutCall->deleteLater();
            const QDBusMessage layout = layoutCall->reply();
            QStringList labels;
            if (layout.type() == QDBusMessage::ReplyMessage && layout.arguments().size() >= 2)
              labels = LabelsOf(layout.arguments().at(1).value<QDBusArgument>());
            else
              lastError = layout.errorMessage();
            asking = false;
            // A busy machine may still be registering the icon anew: asked again until it answers.
            if (!labels.isEmpty() && !done)
              finish(service, path, labels);
          });
    });
  };
  QObject::connect(&wait, &QTimer::timeout, [&] {
    const bool late = clock.elapsed() > waitSeconds * 1000;
    if (watcher.lastItem().isEmpty()) {
      if (late) {
        std::printf("no item registered\n");
        app.exit(1);
      }
      return;
    }
    QString service = watcher.lastItem(), path = "/StatusNotifierItem";
    if (const int slash = service.indexOf('/'); slash > 0) {
      path = service.mid(slash);
      service = service.left(slash);
    }
    if (late) {
      finish(service, path, {});
      return;
    }
    if (++settled >= 20 && !asking)
      ask(service, path);
  });
  wait.start(100);
  return app.exec();
}

#include "sni_watcher.moc"
