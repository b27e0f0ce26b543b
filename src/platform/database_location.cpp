/*
 * Settles where the user's maker and camera database and import ledger lie. Asking for either path
 * also acts on the disk, since the ledger's path is cut from the database's and so creates the
 * folder and moves an earlier database too.
 */
#include "platform/database_location.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include "metadata/maker_camera_db.h"

namespace lumidrop {

std::string UserMakerCameraDbPath() {
  const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                         QStringLiteral("/Quillet/Lumidrop");
  QDir().mkpath(folder);
  const QString name = QString::fromUtf8(kMakerCameraDbFileName);
  const QString path = folder + QLatin1Char('/') + name;
  const QString earlier = QDir::homePath() + QLatin1Char('/') + name;
  if (!QFileInfo::exists(path) && QFileInfo(earlier).isFile()) {
    // Across filesystems QFile copies it whole, then removes the old one.
    QFile::rename(earlier, path);
  }
  return path.toStdString();
}

std::string UserImportLedgerPath() {
  const std::string db = UserMakerCameraDbPath();
  // The + 1 keeps the slash: "/a/b.txt" gives "/a/imports.sqlite".
  return db.substr(0, db.rfind('/') + 1) + "imports.sqlite";
}

}  // namespace lumidrop
