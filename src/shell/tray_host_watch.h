#pragma once

#include <QDBusServiceWatcher>
#include <QElapsedTimer>
#include <QObject>

namespace lumidrop {

// Whether the desktop shows tray icons, followed without cost while the program idles. Where a
// StatusNotifierItem watcher runs (KDE Plasma, xfce4-panel, GNOME's AppIndicator extension),
// its coming and going and its host's registration are followed by D-Bus signals on the one
// session-bus connection; Qt's own check would open a new bus connection each time it is asked.
// Elsewhere (an XEmbed tray of X11) Qt's check, which then asks the X server only, is made at
// most every few seconds.
class TrayHostWatch : public QObject {
  Q_OBJECT

 public:
  TrayHostWatch();
  bool Available();

  static constexpr qint64 kRecheckMilliseconds = 3000;

 private slots:
  void AskHost();
  void WatcherGone();

 private:
  bool viaBus_ = false;
  bool watcherThere_ = false;
  bool hostThere_ = false;
  QDBusServiceWatcher watcher_;
  QElapsedTimer lastCheck_;
  bool xembedThere_ = false;
};

}  // namespace lumidrop
