#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusObjectPath>
#include <QObject>
#include <QString>
#include <QVariantMap>
#include <memory>

namespace lumidrop::testing {

// Stands in for xdg-desktop-portal's FileChooser on a private bus: records the request and
// answers it as the desktop's chooser would, with a folder or a cancel; or keeps its chooser
// open until the program closes the request.
class FakePortal : public QObject, protected QDBusContext {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.FileChooser")

 public:
  explicit FakePortal(const QString& address);
  ~FakePortal() override;

  bool ok = false;
  uint answer = 0;         // 0 chosen, 1 cancelled, 2 ended some other way
  bool leaves = false;     // goes away without answering
  bool staysOpen = false;  // never answers: the chooser stays open until its request is closed
  QString chosenUri;
  QString title;
  QVariantMap options;
  int asked = 0;        // OpenFile calls
  bool closed = false;  // the program closed the open request (Request.Close)

 public slots:
  Q_SCRIPTABLE QDBusObjectPath OpenFile(const QString&, const QString& dialogTitle,
                                        const QVariantMap& given);

 private:
  QDBusConnection bus_;
  std::unique_ptr<QObject> request_;
};

}  // namespace lumidrop::testing
