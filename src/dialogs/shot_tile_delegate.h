#pragma once

#include <QListView>
#include <QStyledItemDelegate>

namespace lumidrop {

// Paints the chooser's rows: a day header across the whole view, or a shot's tile (its picture,
// badges for its files and a movie's length, the imported mark, its name and time).
class ShotTileDelegate : public QStyledItemDelegate {
  Q_OBJECT
 public:
  explicit ShotTileDelegate(QListView* view);

  // The long edge of a tile's picture, in pixels.
  void SetTileEdge(int edge) { edge_ = edge; }
  int TileEdge() const { return edge_; }

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

  // The header's text: the day and how many shots it holds.
  static QString HeaderText(const QModelIndex& index);

 private:
  void PaintHeader(QPainter* painter, const QStyleOptionViewItem& option,
                   const QModelIndex& index) const;
  void PaintTile(QPainter* painter, const QStyleOptionViewItem& option,
                 const QModelIndex& index) const;

  QListView* view_;
  int edge_ = 160;
};

// "1:05" or "1:02:03" for a movie's length.
QString MovieLengthText(double seconds);

}  // namespace lumidrop
