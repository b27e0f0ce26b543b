// A StatusNotifierItem watcher and host for the desktop test, as KDE Plasma, xfce4-panel and
// GNOME's AppIndicator extension run one: once an item has registered and two seconds have
// passed (start-up settles), it reads the menu the last registered item exports, then counts
// that item's icon and tooltip signals while it idles.
// Prints "menu: <labels>" and "signals: <count>"; exit 1 when no item came.
// Usage: sni_watcher SECONDS-TO-WAIT-FOR-AN-ITEM SECONDS-TO-COUNT
#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusVariant>
#include <QElapsedTimer>
#include <QTimer>
#include <cstdio>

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
 public slots:
  void Count() { ++count; }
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
  int waited = 0;
  QElapsedTimer clock;
  clock.start();
  QObject::connect(&wait, &QTimer::timeout, [&] {
    waited = static_cast<int>(clock.elapsed() / 100);  // in tenths of a second
    static int settled = 0;
    if (watcher.lastItem().isEmpty() || ++settled < 20) {
      if (waited > waitSeconds * 10) {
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
    // Short answers or none: a busy machine is asked again, within the time allowed.
    QDBusInterface properties(service, path, "org.freedesktop.DBus.Properties", bus);
    properties.setTimeout(2000);
    const QDBusMessage menuReply = properties.call("Get", "org.kde.StatusNotifierItem", "Menu");
    QString menu;
    if (menuReply.type() == QDBusMessage::ReplyMessage && !menuReply.arguments().isEmpty())
      menu = menuReply.arguments()
                 .first()
                 .value<QDBusVariant>()
                 .variant()
                 .value<QDBusObjectPath>()
                 .path();
    else
      std::fprintf(stderr, "item %s %s: %s\n", qPrintable(service), qPrintable(path),
                   qPrintable(menuReply.errorMessage()));
    QDBusInterface dbusmenu(service, menu, "com.canonical.dbusmenu", bus);
    dbusmenu.setTimeout(2000);
    dbusmenu.call("AboutToShow", 0);
    const QDBusMessage layout = dbusmenu.call("GetLayout", 0, -1, QStringList());
    QStringList labels;
    if (layout.type() == QDBusMessage::ReplyMessage && layout.arguments().size() >= 2)
      labels = LabelsOf(layout.arguments().at(1).value<QDBusArgument>());
    // A busy machine may still be registering the icon anew: asked again until it answers.
    if (labels.isEmpty() && waited < waitSeconds * 10)
      return;
    if (labels.isEmpty())
      std::fprintf(stderr, "menu path %s, layout reply %s %s\n", qPrintable(menu),
                   qPrintable(layout.errorName()), qPrintable(layout.errorMessage()));
    wait.stop();
    std::printf("menu: %s\n", qPrintable(labels.join(" | ")));
    std::fflush(stdout);
    for (const char* signal : {"NewIcon", "NewToolTip", "NewTitle"})
      bus.connect(service, path, "org.kde.StatusNotifierItem", signal, &counter, SLOT(Count()));
    QTimer::singleShot(countSeconds * 1000, [&] {
      std::printf("signals: %d\n", counter.count);
      app.exit(0);
    });
  });
  wait.start(100);
  return app.exec();
}

#include "sni_watcher.moc"
