#pragma once

#include <QDBusConnection>
#include <QString>
#include <optional>

class QWidget;

namespace lumidrop {

// Asks the desktop's own folder chooser through xdg-desktop-portal
// (org.freedesktop.portal.FileChooser; GNOME's, KDE's or the GTK one, as the desktop runs) and
// serves the window thread's events until the user has chosen. The chosen folder, empty when
// the user cancelled; nothing when no portal runs or it could not ask, and then the caller
// shows Qt's own dialog. owner's window, on X11, is the chooser's parent.
std::optional<QString> ChooseFolderThroughPortal(
    QWidget* owner, const QString& title, const QString& current,
    QDBusConnection bus = QDBusConnection::sessionBus());

}  // namespace lumidrop
