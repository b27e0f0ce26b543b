/*
 * Draws the rows of a list view itself, without the base class's painting. The header role of an
 * index decides between two layouts, in sizeHint as in paint, so both must go on testing the same
 * role. What is shown comes from the model's roles at the moment of painting; the delegate keeps
 * only the view, whose width a header fills, and the tile edge. That edge sizes the cell in
 * sizeHint and places the picture and texts in PaintTile, so a change to one layout calculation
 * needs the matching change in the other.
 */
#include "dialogs/shot_tile_delegate.h"

#include <QApplication>
#include <QCoreApplication>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>

#include "dialogs/shot_list_model.h"
#include "platform/interface_language.h"

namespace lumidrop {
namespace {

constexpr int kPadding = 6;

}  // namespace

// Rounds to the nearest whole second before splitting, so a carry reaches the minutes and hours:
// 59.6 becomes 60 and gives "1:00", not "0:60".
QString MovieLengthText(double seconds) {
  const long long whole = static_cast<long long>(seconds + 0.5);
  // From an hour on, the minutes wrap at 60: 3725 seconds are 62 minutes, 62 % 60 leaves 2, and
  // the text is "1:02:05".
  if (whole >= 3600)
    return QString::asprintf("%lld:%02lld:%02lld", whole / 3600, whole / 60 % 60, whole % 60);
  return QString::asprintf("%lld:%02lld", whole / 60, whole % 60);
}

ShotTileDelegate::ShotTileDelegate(QListView* view) : QStyledItemDelegate(view), view_(view) {}

QString ShotTileDelegate::HeaderText(const QModelIndex& index) {
  const QDate day = index.data(ShotListModel::kDayRole).toDate();
  const int count = index.data(ShotListModel::kDayCountRole).toInt();
  // The day as the interface's language writes it, whatever the machine's locale.
  const QLocale locale(CurrentUiLanguage() == UiLanguage::Japanese ? QLocale::Japanese
                                                                   : QLocale::English);
  // Both values go in with one call, so a percent sign in the date text could not be taken for the
  // second placeholder.
  return QCoreApplication::translate("ChooseFiles", "%1　%2 件")
      .arg(locale.toString(day, QLocale::LongFormat), QString::number(count));
}

QSize ShotTileDelegate::sizeHint(const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const {
  const QFontMetrics metrics(option.font);
  if (index.data(ShotListModel::kIsHeaderRole).toBool()) {
    // As wide as the view, so that every day starts a line of its own.
    const int width = view_->viewport()->width() - 2 * view_->spacing() - 2;
    // The floor of 100 keeps the width usable when the viewport is very narrow, where the
    // subtraction could even go below zero.
    return {std::max(width, 100), metrics.height() * 2 + kPadding};
  }
  // Room for the picture, the padding around it and two lines of text. With an edge of 160 the
  // cell is 172 wide and 172 plus two line heights tall; PaintTile starts the name 167 below the
  // top, which leaves 5 pixels under the time.
  return {edge_ + 2 * kPadding, edge_ + 2 * kPadding + 2 * metrics.height()};
}

void ShotTileDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const {
  // The painter is shared with the other rows: font, pen, brush and render hint changed below must
  // not reach the next one.
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing);
  if (index.data(ShotListModel::kIsHeaderRole).toBool())
    PaintHeader(painter, option, index);
  else
    PaintTile(painter, option, index);
  painter->restore();
}

void ShotTileDelegate::PaintHeader(QPainter* painter, const QStyleOptionViewItem& option,
                                   const QModelIndex& index) const {
  QFont bold = option.font;
  bold.setBold(true);
  painter->setFont(bold);
  const QRect text = option.rect.adjusted(kPadding, kPadding, -kPadding, 0);
  painter->setPen(option.palette.color(QPalette::WindowText));
  painter->drawText(text, Qt::AlignLeft | Qt::AlignVCenter, HeaderText(index));
  if (option.state & QStyle::State_HasFocus) {
    QPen pen(option.palette.color(QPalette::Highlight));
    pen.setStyle(Qt::DotLine);
    painter->setPen(pen);
    // An outline covers one pixel more to the right and below than its rectangle's size, hence the
    // larger inset on those sides.
    painter->drawRect(option.rect.adjusted(1, 1, -2, -2));
  }
  // Set again because the focus frame may have left its dotted pen on the painter.
  painter->setPen(option.palette.color(QPalette::Mid));
  painter->drawLine(option.rect.bottomLeft() + QPoint(kPadding, -1),
                    option.rect.bottomRight() + QPoint(-kPadding, -1));
}

void ShotTileDelegate::PaintTile(QPainter* painter, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const {
  const QPalette& palette = option.palette;
  const bool selected = option.state & QStyle::State_Selected;
  // Inset by the one pixel that the selection's 2-pixel outline reaches beyond its rectangle, so
  // it stays inside the cell.
  const QRect cell = option.rect.adjusted(1, 1, -1, -1);
  if (selected) {
    QColor fill = palette.color(QPalette::Highlight);
    fill.setAlpha(70);
    painter->setPen(QPen(palette.color(QPalette::Highlight), 2));
    painter->setBrush(fill);
    painter->drawRoundedRect(cell, 5, 5);
  } else if (option.state & QStyle::State_MouseOver) {
    painter->setPen(Qt::NoPen);
    painter->setBrush(palette.color(QPalette::Midlight));
    painter->drawRoundedRect(cell, 5, 5);
  }
  if (option.state & QStyle::State_HasFocus) {
    QPen pen(palette.color(QPalette::Highlight));
    pen.setStyle(Qt::DotLine);
    painter->setPen(pen);
    // Without this the focus frame would be filled with the brush left over from the selection or
    // hover background.
    painter->setBrush(Qt::NoBrush);
    painter->drawRoundedRect(cell.adjusted(2, 2, -2, -2), 4, 4);
  }

  const QRect frame(option.rect.left() + kPadding, option.rect.top() + kPadding, edge_, edge_);
  const QImage tile = index.data(Qt::DecorationRole).value<QImage>();
  const bool imported = index.data(ShotListModel::kImportedRole).toBool();
  const QVariant movie = index.data(ShotListModel::kMovieSecondsRole);
  if (!tile.isNull()) {
    // Fits the picture into the square frame whatever edge it was made at: a 320 x 240 tile at an
    // edge of 160 is drawn 160 x 120 and centred.
    const QSize size = tile.size().scaled(frame.size(), Qt::KeepAspectRatio);
    const QRect target(frame.center() - QPoint(size.width() / 2, size.height() / 2), size);
    painter->drawImage(target, tile);
    // A translucent white veil over the picture alone, so an imported shot looks faded but can
    // still be recognised.
    if (imported)
      painter->fillRect(target, QColor(255, 255, 255, 110));
  } else {
    // Still being made, or a file with nothing to show: a plain frame, film for a movie.
    painter->setPen(palette.color(QPalette::Mid));
    painter->setBrush(movie.isValid() ? QColor(40, 40, 40) : palette.color(QPalette::Base));
    // At an edge of 160 the plate is inset by 16 at the sides and 26 above and below, which makes
    // it 128 x 108.
    const QRect plate = frame.adjusted(edge_ / 10, edge_ / 6, -edge_ / 10, -edge_ / 6);
    painter->drawRect(plate);
    if (movie.isValid()) {
      painter->setBrush(QColor(230, 230, 230));
      painter->setPen(Qt::NoPen);
      // The minimum of 3 also keeps the loop below moving: under an edge of 30 the division gives
      // 0, and a step of 0 would never end. At 160 the holes are 5 wide, one every 10 pixels.
      const int hole = std::max(3, edge_ / 30);
      for (int x = plate.left() + hole; x + hole < plate.right(); x += hole * 2) {
        painter->drawRect(x, plate.top() + hole / 2, hole, hole);
        painter->drawRect(x, plate.bottom() - hole - hole / 2, hole, hole);
      }
    }
  }

  // Badges: the files of the shot, a movie's length.
  QFont small = option.font;
  // A font set in pixels reports a point size of -1; the lower bound of 6 turns that into a valid
  // size as well.
  small.setPointSizeF(std::max(6.0, option.font.pointSizeF() * 0.8));
  painter->setFont(small);
  const QFontMetrics smallMetrics(small);
  const QStringList members = index.data(ShotListModel::kMembersRole).toStringList();
  QStringList badges;
  if (members.size() > 1)
    badges = members;
  // Added last, so the length is the first badge to go when the row is too narrow.
  if (movie.isValid())
    badges << QStringLiteral("▶ ") + MovieLengthText(movie.toDouble());
  int x = frame.left() + 3;
  const int badgeHeight = smallMetrics.height() + 2;
  for (const QString& badge : badges) {
    const int width = smallMetrics.horizontalAdvance(badge) + 8;
    // Stops at the first badge that does not fit instead of trying shorter ones after it, so the
    // badges shown are the leading ones, in order.
    if (x + width > frame.right())
      break;
    const QRect box(x, frame.bottom() - badgeHeight - 2, width, badgeHeight);
    painter->setPen(Qt::NoPen);
    painter->setBrush(QColor(0, 0, 0, 160));
    painter->drawRoundedRect(box, 3, 3);
    painter->setPen(Qt::white);
    painter->drawText(box, Qt::AlignCenter, badge);
    x += width + 3;
  }
  if (imported) {
    const QString mark = QCoreApplication::translate("ChooseFiles", "取り込み済み");
    const int width = smallMetrics.horizontalAdvance(mark) + 10;
    const QRect box(frame.right() - width - 2, frame.top() + 3, width, badgeHeight);
    painter->setPen(Qt::NoPen);
    painter->setBrush(QColor(0, 120, 60, 200));
    painter->drawRoundedRect(box, 3, 3);
    painter->setPen(Qt::white);
    painter->drawText(box, Qt::AlignCenter, mark);
  }

  // Back from the badge font: the name is measured and elided with the metrics of this font, so it
  // must also be drawn with it.
  painter->setFont(option.font);
  painter->setPen(palette.color(selected ? QPalette::Text : QPalette::WindowText));
  const QFontMetrics metrics(option.font);
  const QRect nameRect(option.rect.left() + kPadding, frame.bottom() + 2, edge_, metrics.height());
  // Cut in the middle, so the start of a long name and its ending stay readable.
  painter->drawText(
      nameRect, Qt::AlignHCenter | Qt::AlignVCenter,
      metrics.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideMiddle, edge_));
  painter->setPen(palette.color(QPalette::PlaceholderText));
  painter->drawText(nameRect.translated(0, metrics.height()), Qt::AlignHCenter | Qt::AlignVCenter,
                    index.data(ShotListModel::kTimeTextRole).toString());
}

}  // namespace lumidrop
