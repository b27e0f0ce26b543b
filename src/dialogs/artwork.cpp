/*
 * Draws the program's SVG pictures into pixmaps at fixed pixel sizes. The icons are built at first
 * use and kept, while the splash picture is drawn again on each call.
 */
#include "dialogs/artwork.h"

#include <QPainter>
#include <QSvgRenderer>
#include <mutex>

// The pictures live in a resource file of a static library, which must be registered by hand.
static void RegisterLumidropResources() {
  // The macro declares a function of its own, so it cannot be used inside a namespace; hence this
  // function stands outside lumidrop.
  Q_INIT_RESOURCE(lumidrop);
}

namespace lumidrop {
namespace {

QPixmap Render(const QString& resource, QSize size) {
  static std::once_flag registered;
  std::call_once(registered, RegisterLumidropResources);
  QPixmap pixmap(size);
  // A new pixmap's pixels are undefined, and the SVG need not paint them all.
  pixmap.fill(Qt::transparent);
  QSvgRenderer renderer(resource);
  QPainter painter(&pixmap);
  renderer.render(&painter);
  return pixmap;
}

QIcon IconFrom(const QString& resource, std::initializer_list<int> sizes) {
  QIcon icon;
  for (int size : sizes) icon.addPixmap(Render(resource, QSize(size, size)));
  return icon;
}

}  // namespace

QIcon ProgramIcon() {
  static const QIcon icon = IconFrom(QStringLiteral(":/icons/lumidrop.svg"), {16, 32, 48, 64, 128});
  return icon;
}

QIcon TrayIcon(bool watching) {
  static const QIcon on = IconFrom(QStringLiteral(":/icons/tray-watching.svg"), {16, 22, 32, 48});
  static const QIcon off = IconFrom(QStringLiteral(":/icons/tray-stopped.svg"), {16, 22, 32, 48});
  return watching ? on : off;
}

QPixmap SplashPixmap() {
  return Render(QStringLiteral(":/icons/splash.svg"), QSize(400, 100));
}

}  // namespace lumidrop
