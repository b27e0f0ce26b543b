/*
 * Hands files, web addresses and programs to the desktop through Qt. While an observer is set,
 * each request goes to it instead and is reported as a success.
 */
#include "platform/desktop_services.h"

#include <QDesktopServices>
#include <QProcess>
#include <QUrl>

namespace lumidrop {
namespace {
// Built on first use and shared by the three calls below. It starts empty, and setting an empty
// observer brings real opening back.
DesktopServices::Observer& TestObserver() {
  static DesktopServices::Observer observer;
  return observer;
}
}  // namespace

void DesktopServices::SetObserverForTests(Observer observer) {
  TestObserver() = std::move(observer);
}

bool DesktopServices::OpenPath(const QString& path) {
  if (TestObserver()) {
    TestObserver()(QStringLiteral("path"), path, {});
    return true;
  }
  return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

bool DesktopServices::OpenUrl(const QString& url) {
  if (TestObserver()) {
    TestObserver()(QStringLiteral("url"), url, {});
    return true;
  }
  return QDesktopServices::openUrl(QUrl(url));
}

bool DesktopServices::StartProgram(const QString& program, const QStringList& arguments) {
  if (TestObserver()) {
    TestObserver()(QStringLiteral("program"), program, arguments);
    return true;
  }
  return QProcess::startDetached(program, arguments);
}

}  // namespace lumidrop
