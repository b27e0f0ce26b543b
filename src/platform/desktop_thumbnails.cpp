/*
 * Puts a picture's thumbnail into the desktop's shared cache. The picture is scaled down, given
 * the text fields that tie it to its file, and saved as a PNG named after the file's URI. The
 * background form does this for one file after another in a single task of Qt's global thread
 * pool.
 */
#include "platform/desktop_thumbnails.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QSaveFile>
#include <QStandardPaths>
#include <QThreadPool>
#include <QUrl>

#include "engine/choose/tile_picture.h"

namespace lumidrop {
namespace {

constexpr int kLargeEdge = 256;

}  // namespace

QString LargeThumbnailFolder() {
  return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
         QStringLiteral("/thumbnails/large");
}

QString LargeThumbnailPath(const QString& file) {
  const QByteArray uri = QUrl::fromLocalFile(QFileInfo(file).absoluteFilePath()).toEncoded();
  return LargeThumbnailFolder() + QLatin1Char('/') +
         QString::fromLatin1(QCryptographicHash::hash(uri, QCryptographicHash::Md5).toHex()) +
         QStringLiteral(".png");
}

bool WriteLargeThumbnail(const std::string& file) {
  const QString path = QString::fromStdString(file);
  const QFileInfo info(path);
  if (!info.isFile())
    return false;
  const TileSource tile = MakeShotTile({file}, kLargeEdge, /*allowWhole=*/true);
  if (!tile.picture)
    return false;
  const TilePicture picture = ScaledDown(*tile.picture, kLargeEdge);
  // The row length is given because the rows are packed: 171 pixels take 513 bytes, where QImage
  // would otherwise expect rows padded to 516.
  QImage image(picture.rgb.data(), picture.width, picture.height, picture.width * 3,
               QImage::Format_RGB888);
  image = image.copy();
  image.setText(QStringLiteral("Thumb::URI"),
                QString::fromLatin1(QUrl::fromLocalFile(info.absoluteFilePath()).toEncoded()));
  // Readers compare this with the file's own time to notice a stale thumbnail.
  image.setText(QStringLiteral("Thumb::MTime"),
                QString::number(info.lastModified().toSecsSinceEpoch()));
  image.setText(QStringLiteral("Thumb::Size"), QString::number(info.size()));
  image.setText(QStringLiteral("Software"), QStringLiteral("Lumidrop"));
  // Thumbnails show what the user's pictures hold: a folder only the user enters, files only
  // the user reads.
  const QString folder = LargeThumbnailFolder();
  if (!QDir().mkpath(folder))
    return false;
  QFile::setPermissions(folder,
                        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  QSaveFile out(LargeThumbnailPath(path));
  if (!out.open(QIODevice::WriteOnly))
    return false;
  out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  // A failed save skips commit, and QSaveFile then leaves whatever stood under the final name.
  return image.save(&out, "PNG") && out.commit();
}

void WriteLargeThumbnailsInBackground(std::vector<std::string> files) {
  if (files.empty())
    return;
  QThreadPool::globalInstance()->start([files = std::move(files)] {
    for (const std::string& file : files) (void)WriteLargeThumbnail(file);
  });
}

}  // namespace lumidrop
