#pragma once

#include <QListView>
#include <QTimer>
#include <vector>

namespace lumidrop {

class ShotTileDelegate;

// The chooser's grid: tiles that wrap, a day header across the view before each day. Choosing
// as in a file manager: click, Shift and Ctrl clicks, a rubber band, the arrows, Space for the
// tile in focus, Ctrl+A; a click (or Space, Enter) on a header chooses its whole day (with Ctrl,
// adds it). Enter or a double click on a tile asks for its preview.
class ShotGridView : public QListView {
  Q_OBJECT
 public:
  explicit ShotGridView(QWidget* parent = nullptr);

  ShotTileDelegate* TileDelegate() const { return delegate_; }
  void SetTileEdge(int edge);
  // The shots whose tiles show now, top to bottom (catalogue indexes).
  std::vector<int> VisibleShots() const;
  // Chooses the shots of the day under a header row (of the view's model).
  void ChooseDay(int headerRow, bool add);
  // Says visibleShotsChanged once the event loop comes round (rows moved, a filter changed).
  void AnnounceVisible();

 signals:
  void previewRequested(const QModelIndex& index);
  // Ctrl+Plus, Ctrl+Minus or Ctrl with the wheel: larger (1) or smaller (-1) tiles.
  void zoomRequested(int step);
  // The tiles in view changed (a scroll, a resize, a new layout), at most once per event loop.
  void visibleShotsChanged();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  void rowsInserted(const QModelIndex& parent, int start, int end) override;
  void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                   const QList<int>& roles) override;

 private:
  bool IsHeader(const QModelIndex& index) const;

  ShotTileDelegate* delegate_;
  QTimer visibleTimer_;
};

}  // namespace lumidrop
