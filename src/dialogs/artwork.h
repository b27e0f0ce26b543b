#pragma once

#include <QIcon>
#include <QPixmap>

namespace lumidrop {

// The program's icon.
QIcon ProgramIcon();
// The tray icon: a grey camera while cards are watched for, crossed out while not.
QIcon TrayIcon(bool watching);
// The 400 x 100 picture of the splash window and the about page.
QPixmap SplashPixmap();

}  // namespace lumidrop
