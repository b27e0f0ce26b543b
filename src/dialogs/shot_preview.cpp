/*
 * Shows one shot at a time, with its picture decoded on a pool thread. Show sets the caption and a
 * loading text at once, then queues the decoding; the result comes back to the window's thread,
 * where ShowPicture scales it to the label. shot_ is the shot asked for and shown_ the last one
 * whose result was taken, and a result that does not match shot_ is dropped.
 */
#include "dialogs/shot_preview.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QVBoxLayout>

#include "dialogs/shot_tile_delegate.h"
#include "engine/choose/tile_picture.h"

namespace lumidrop {

ShotPreview::ShotPreview(std::function<const CatalogueShot*(int)> shotOf,
                         std::function<int(int, int)> step, QWidget* parent)
    : QDialog(parent),
      shotOf_(std::move(shotOf)),
      step_(std::move(step)),
      picture_(new QLabel(this)),
      caption_(new QLabel(this)) {
  setWindowTitle(QCoreApplication::translate("ChooseFiles", "プレビュー"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(8, 8, 8, 8);
  picture_->setAlignment(Qt::AlignCenter);
  picture_->setMinimumSize(320, 240);
  // Ignored keeps a large pixmap from setting the label's least size, which would stop the user
  // from making the window smaller again.
  picture_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
  caption_->setAlignment(Qt::AlignCenter);
  caption_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  layout->addWidget(picture_, 1);
  layout->addWidget(caption_);
  pool_.setMaxThreadCount(1);
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    resize(screen->availableGeometry().size() * 0.8);
}

ShotPreview::~ShotPreview() {
  // A running decode uses this object, so it must finish before the members go; those still
  // waiting are dropped.
  pool_.clear();
  pool_.waitForDone();
}

void ShotPreview::Show(int shot) {
  const CatalogueShot* catalogued = shotOf_(shot);
  if (!catalogued)
    return;
  shot_ = shot;
  image_ = QImage();
  picture_->setText(QCoreApplication::translate("ChooseFiles", "読み込み中..."));
  QStringList names;
  for (const CatalogueFile& file : catalogued->files) names << QString::fromStdString(file.name);
  caption_->setText(names.join(QStringLiteral("  ")) + QStringLiteral("    ") +
                    QString::fromStdString(ShotTimeText(*catalogued)));
  // The largest picture the screen can show, decoded away from the window's thread.
  const QSize area = picture_->size().expandedTo(QSize(640, 480));
  // For a label of 1500 by 900 the edge is 1500; for one of 320 by 240 it is 640, the floor set
  // above.
  const int edge = std::max(area.width(), area.height());
  pool_.clear();
  pool_.start([this, shot, paths = catalogued->Paths(), edge] {
    const TileSource tile = MakeShotTile(paths, edge, /*allowWhole=*/true);
    QImage image;
    // The inner QImage only borrows the rgb buffer, which goes with tile, hence the copy. The row
    // length is given because the rows are packed: 5 pixels take 15 bytes, where QImage would
    // otherwise expect 16.
    if (tile.picture)
      image = QImage(tile.picture->rgb.data(), tile.picture->width, tile.picture->height,
                     tile.picture->width * 3, QImage::Format_RGB888)
                  .copy();
    QMetaObject::invokeMethod(
        this,
        [this, shot, image] {
          if (shot != shot_)
            return;
          image_ = image;
          // Set even when no picture came, so PictureShown then means only that decoding has
          // ended.
          shown_ = shot;
          ShowPicture();
          emit pictureShown(shot);
        },
        Qt::QueuedConnection);
  });
}

void ShotPreview::ShowPicture() {
  if (image_.isNull()) {
    picture_->setText(QCoreApplication::translate("ChooseFiles", "表示できる画像がありません"));
    return;
  }
  picture_->setPixmap(QPixmap::fromImage(
      image_.scaled(picture_->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

void ShotPreview::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  if (shown_ == shot_ && !image_.isNull())
    ShowPicture();
}

void ShotPreview::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right: {
      const int next = step_(shot_, event->key() == Qt::Key_Right ? 1 : -1);
      if (next >= 0)
        Show(next);
      return;
    }
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
      accept();
      return;
    default:
      QDialog::keyPressEvent(event);
  }
}

void ShotPreview::mousePressEvent(QMouseEvent* event) {
  QDialog::mousePressEvent(event);
  accept();
}

}  // namespace lumidrop
