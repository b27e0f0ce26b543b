#pragma once

#include <QDBusServiceWatcher>
#include <QObject>
#include <QTimer>

namespace lumidrop {

// Whether the desktop shows tray icons, followed without cost while the program idles. Where a
// StatusNotifierItem watcher runs (KDE Plasma, xfce4-panel, GNOME's AppIndicator extension),
// its coming and going and its host's registration are followed by D-Bus signals on the one
// session-bus connection; Qt's own check would open a new bus connection each time it is asked.
// Elsewhere (an XEmbed tray of X11) Qt's check, which then asks the X server only, is made
// every few seconds. changed() tells when the answer changes.
class TrayHostWatch : public QObject {
  Q_OBJECT

 public:
  TrayHostWatch();
  bool Available() const;

  static constexpr int kRecheckMilliseconds = 3000;

 signals:
  void changed();

 private slots:
  void AskHost();
  void WatcherGone();
  void CheckXembed();

 private:
  void Report(bool before);

  bool viaBus_ = false;
  bool watcherThere_ = false;
  bool hostThere_ = false;
  QDBusServiceWatcher watcher_;
  QTimer xembedTimer_;
  bool xembedThere_ = false;
};

}  // namespace lumidrop
