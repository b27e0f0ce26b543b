#pragma once

#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QThreadPool>
#include <functional>

#include "engine/choose/card_catalogue.h"

namespace lumidrop {

// The larger look at one shot: its picture as large as the screen allows (the largest preview
// its files hold, or its JPEG decoded scaled), its files and time. Left and Right go to the
// shot before and after; Escape (or Enter, or a click) goes back to the tiles.
class ShotPreview : public QDialog {
  Q_OBJECT
 public:
  // step(current, +1 or -1) gives the shot beside current in the view's order, or -1.
  ShotPreview(std::function<const CatalogueShot*(int)> shotOf, std::function<int(int, int)> step,
              QWidget* parent = nullptr);
  ~ShotPreview() override;

  void Show(int shot);
  int CurrentShot() const { return shot_; }
  // Whether the picture of the current shot is shown (decoding done).
  bool PictureShown() const { return shown_ == shot_; }

 signals:
  void pictureShown(int shot);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void ShowPicture();

  std::function<const CatalogueShot*(int)> shotOf_;
  std::function<int(int, int)> step_;
  QLabel* picture_;
  QLabel* caption_;
  QImage image_;
  int shot_ = -1;
  int shown_ = -1;
  QThreadPool pool_;
};

}  // namespace lumidrop
