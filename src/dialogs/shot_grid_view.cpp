/*
 * Lays out shots and day headers as wrapped rows and turns keys, clicks and the wheel into
 * selections or signals. A press or Enter on a header selects its day's rows through the selection
 * model, while a preview or a zoom is only asked for by signal and left to whoever listens.
 * Scrolling, resizing, inserted rows and data changes start one shared timer, whose timeout emits
 * visibleShotsChanged. VisibleShots reads the layout as it stands when called.
 */
#include "dialogs/shot_grid_view.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QWheelEvent>

#include "dialogs/shot_list_model.h"
#include "dialogs/shot_tile_delegate.h"

namespace lumidrop {

ShotGridView::ShotGridView(QWidget* parent)
    : QListView(parent), delegate_(new ShotTileDelegate(this)) {
  setItemDelegate(delegate_);
  setViewMode(QListView::ListMode);
  setFlow(QListView::LeftToRight);
  setWrapping(true);
  setResizeMode(QListView::Adjust);
  setUniformItemSizes(false);
  setLayoutMode(QListView::Batched);
  setBatchSize(500);
  setSpacing(4);
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  setSelectionRectVisible(true);
  setMouseTracking(true);
  setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  verticalScrollBar()->setSingleStep(24);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  // With a zero interval the timer fires when the event loop is next free, so ten scroll steps
  // handled in one go give one signal.
  visibleTimer_.setSingleShot(true);
  visibleTimer_.setInterval(0);
  connect(&visibleTimer_, &QTimer::timeout, this, &ShotGridView::visibleShotsChanged);
}

void ShotGridView::SetTileEdge(int edge) {
  delegate_->SetTileEdge(edge);
  scheduleDelayedItemsLayout();
  AnnounceVisible();
}

bool ShotGridView::IsHeader(const QModelIndex& index) const {
  return index.isValid() && index.data(ShotListModel::kIsHeaderRole).toBool();
}

void ShotGridView::AnnounceVisible() {
  if (!visibleTimer_.isActive())
    visibleTimer_.start();
}

std::vector<int> ShotGridView::VisibleShots() const {
  std::vector<int> shots;
  if (!model())
    return shots;
  const QRect area = viewport()->rect();
  // The first row in view, then every row after it until one starts below the view.
  QModelIndex first;
  // indexAt finds nothing in the gaps between tiles, so points are tried every 16 pixels across
  // and 8 down until one lies on an item.
  for (int y = 0; y < area.height() && !first.isValid(); y += 8)
    for (int x = 0; x < area.width() && !first.isValid(); x += 16) first = indexAt(QPoint(x, y));
  if (!first.isValid())
    return shots;
  for (int row = first.row(); row < model()->rowCount(); ++row) {
    const QModelIndex index = model()->index(row, 0);
    const QRect rect = visualRect(index);
    if (rect.top() > area.bottom())
      break;
    if (!rect.intersects(area))
      continue;
    const int shot = index.data(ShotListModel::kShotRole).toInt();
    if (shot >= 0)
      shots.push_back(shot);
  }
  return shots;
}

void ShotGridView::ChooseDay(int headerRow, bool add) {
  // The day's rows follow its header: one range (a range a row would make the selection's
  // bookkeeping grow with the square of the rows).
  int last = headerRow;
  while (last + 1 < model()->rowCount() && !IsHeader(model()->index(last + 1, 0))) ++last;
  // With headers at rows 5 and 9, last stops at 8 and rows 6 to 8 are chosen. A header with no
  // rows under it leaves the selection as it was.
  if (last == headerRow)
    return;
  const QItemSelection day(model()->index(headerRow + 1, 0), model()->index(last, 0));
  selectionModel()->select(day,
                           add ? QItemSelectionModel::Select : QItemSelectionModel::ClearAndSelect);
}

void ShotGridView::keyPressEvent(QKeyEvent* event) {
  if (event->matches(QKeySequence::ZoomIn) || event->matches(QKeySequence::ZoomOut)) {
    emit zoomRequested(event->matches(QKeySequence::ZoomIn) ? 1 : -1);
    return;
  }
  const QModelIndex current = currentIndex();
  // Enter on the number pad arrives with KeypadModifier, so that one is let through along with
  // Ctrl; with Shift or Alt the key goes to QListView.
  const bool plain = !(event->modifiers() & ~(Qt::KeypadModifier | Qt::ControlModifier));
  if (plain && current.isValid() &&
      (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return ||
       event->key() == Qt::Key_Enter)) {
    if (IsHeader(current)) {
      ChooseDay(current.row(), event->modifiers() & Qt::ControlModifier);
      return;
    }
    // Space toggles a tile with or without Ctrl; Ctrl+Enter on a tile matches neither branch and
    // falls through to QListView.
    if (event->key() == Qt::Key_Space) {
      selectionModel()->select(current, QItemSelectionModel::Toggle);
      return;
    }
    if (!(event->modifiers() & Qt::ControlModifier)) {
      emit previewRequested(current);
      return;
    }
  }
  QListView::keyPressEvent(event);
}

void ShotGridView::mousePressEvent(QMouseEvent* event) {
  const QModelIndex index = indexAt(event->position().toPoint());
  if (event->button() == Qt::LeftButton && IsHeader(index)) {
    // QListView does not see this press, so the header is made current here for the arrow keys to
    // go on from.
    setCurrentIndex(index);
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    ChooseDay(index.row(), event->modifiers() & Qt::ControlModifier);
    return;
  }
  QListView::mousePressEvent(event);
}

void ShotGridView::mouseDoubleClickEvent(QMouseEvent* event) {
  const QModelIndex index = indexAt(event->position().toPoint());
  if (event->button() == Qt::LeftButton && index.isValid() && !IsHeader(index)) {
    emit previewRequested(index);
    return;
  }
  QListView::mouseDoubleClickEvent(event);
}

void ShotGridView::wheelEvent(QWheelEvent* event) {
  if (event->modifiers() & Qt::ControlModifier) {
    // A purely sideways turn gives 0 and asks for no zoom, yet the event is still kept from
    // scrolling the list. A delta of 120 or 240 alike is one step.
    if (const int delta = event->angleDelta().y(); delta != 0)
      emit zoomRequested(delta > 0 ? 1 : -1);
    return;
  }
  QListView::wheelEvent(event);
}

void ShotGridView::resizeEvent(QResizeEvent* event) {
  QListView::resizeEvent(event);
  // Headers are as wide as the view: a new width lays every row out again.
  scheduleDelayedItemsLayout();
  AnnounceVisible();
}

void ShotGridView::scrollContentsBy(int dx, int dy) {
  QListView::scrollContentsBy(dx, dy);
  AnnounceVisible();
}

void ShotGridView::rowsInserted(const QModelIndex& parent, int start, int end) {
  QListView::rowsInserted(parent, start, end);
  AnnounceVisible();
}

void ShotGridView::dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                               const QList<int>& roles) {
  QListView::dataChanged(topLeft, bottomRight, roles);
  // An empty list means any role may have changed. A change that names DecorationRole, as
  // ShotListModel::TileChanged sends, swaps a picture and moves no tile, so it is not announced.
  if (roles.isEmpty() || !roles.contains(Qt::DecorationRole))
    AnnounceVisible();
}

}  // namespace lumidrop
