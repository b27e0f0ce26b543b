/*
 * Turns a flat list of shots into rows of day headers and shots, and answers a view's questions
 * about them. SetShots builds everything afresh inside a model reset; UpdateShots replaces single
 * shots and calls Relayout only if the rows come out different, so that selections survive. A
 * shot's index into shots_ and movieSeconds_ stays fixed, while rows_ and dayCount_ go by row and
 * rowOfShot_ leads from one to the other. The last three must be rebuilt together whenever rows
 * change.
 */
#include "dialogs/shot_list_model.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <algorithm>
#include <numeric>

namespace lumidrop {

QDate DayOf(const CatalogueShot& shot) {
  return QDate(static_cast<int>(shot.time.Year), static_cast<int>(shot.time.Month),
               static_cast<int>(shot.time.Day));
}

namespace {

bool TimeBefore(const PictureTime& a, const PictureTime& b) {
  return std::tie(a.Year, a.Month, a.Day, a.Hour, a.Minute, a.Second) <
         std::tie(b.Year, b.Month, b.Day, b.Hour, b.Minute, b.Second);
}

}  // namespace

ShotListModel::ShotListModel(QObject* parent) : QAbstractListModel(parent) {}

void ShotListModel::SetShots(std::vector<CatalogueShot> shots) {
  beginResetModel();
  shots_ = std::move(shots);
  movieSeconds_.assign(shots_.size(), -1);
  rows_ = BuildRows();
  rowOfShot_.assign(shots_.size(), -1);
  dayCount_.assign(rows_.size(), 0);
  int header = -1;
  for (size_t r = 0; r < rows_.size(); ++r) {
    if (rows_[r].shot < 0) {
      header = static_cast<int>(r);
      continue;
    }
    rowOfShot_[static_cast<size_t>(rows_[r].shot)] = static_cast<int>(r);
    // BuildRows puts a header before the first shot, so header is no longer -1 here; without that
    // the count would be written outside dayCount_.
    ++dayCount_[static_cast<size_t>(header)];
  }
  endResetModel();
}

std::vector<ShotListModel::Row> ShotListModel::BuildRows() const {
  std::vector<int> order(shots_.size());
  std::iota(order.begin(), order.end(), 0);
  // Sorting indexes leaves shots_ in place, so the shot numbers callers hold stay good. If shots 0
  // and 2 share one time on 2 May and shot 1 is from 1 May, the rows are header, 1, header, 0, 2.
  std::stable_sort(order.begin(), order.end(), [this](int a, int b) {
    return TimeBefore(shots_[static_cast<size_t>(a)].time, shots_[static_cast<size_t>(b)].time);
  });
  std::vector<Row> rows;
  rows.reserve(order.size() + 64);
  QDate day;
  for (const int shot : order) {
    const QDate shotDay = DayOf(shots_[static_cast<size_t>(shot)]);
    // The empty check gives the first shot a header even if its date is invalid: day starts out
    // invalid too, and the two would compare equal.
    if (rows.empty() || shotDay != day) {
      day = shotDay;
      rows.push_back({-1, day});
    }
    rows.push_back({shot, day});
  }
  return rows;
}

void ShotListModel::Relayout(std::vector<Row> rows) {
  // This signal comes before the persistent indexes are listed, because a proxy or view may create
  // its own in answer to it.
  emit layoutAboutToBeChanged();
  // Each persistent index follows its shot, or its day's header.
  std::vector<int> newRowOfShot(shots_.size(), -1);
  QHash<QDate, int> newHeaderRow;
  for (size_t r = 0; r < rows.size(); ++r) {
    if (rows[r].shot < 0)
      newHeaderRow.insert(rows[r].day, static_cast<int>(r));
    else
      newRowOfShot[static_cast<size_t>(rows[r].shot)] = static_cast<int>(r);
  }
  const QModelIndexList before = persistentIndexList();
  QModelIndexList after;
  after.reserve(before.size());
  for (const QModelIndex& index : before) {
    // rows_ must still hold the old rows here, since the old row number is what leads to the shot
    // or day.
    const Row& old = rows_[static_cast<size_t>(index.row())];
    const int row = old.shot >= 0 ? newRowOfShot[static_cast<size_t>(old.shot)]
                                  : newHeaderRow.value(old.day, -1);
    // A day that lost its last shot has no header any more, so an index to it becomes invalid.
    after.push_back(row >= 0 ? createIndex(row, 0) : QModelIndex());
  }
  rows_ = std::move(rows);
  rowOfShot_ = std::move(newRowOfShot);
  dayCount_.assign(rows_.size(), 0);
  int header = -1;
  for (size_t r = 0; r < rows_.size(); ++r) {
    if (rows_[r].shot < 0)
      header = static_cast<int>(r);
    else
      ++dayCount_[static_cast<size_t>(header)];
  }
  changePersistentIndexList(before, after);
  emit layoutChanged();
}

void ShotListModel::UpdateShots(std::vector<std::pair<int, CatalogueShot>> updates) {
  bool moved = false;
  for (auto& [shot, updated] : updates) {
    if (shot < 0 || shot >= ShotCount())
      continue;
    CatalogueShot& known = shots_[static_cast<size_t>(shot)];
    // The times are compared before the move below empties updated; after this loop only the shot
    // numbers in updates are used.
    moved = moved || !(known.time == updated.time);
    known = std::move(updated);
  }
  // A card's file times are mostly its shooting times: the rows seldom change, and a relayout
  // moves every persistent index (the whole selection) through the view and the filter.
  if (moved) {
    std::vector<Row> rows = BuildRows();
    if (!std::equal(rows.begin(), rows.end(), rows_.begin(), rows_.end(),
                    [](const Row& a, const Row& b) { return a.shot == b.shot && a.day == b.day; }))
      Relayout(std::move(rows));
  }
  // Sent after any relayout, so the indexes name the new rows. A number out of range gets an
  // invalid index from IndexOfShot and is passed over, as above.
  for (const auto& update : updates) {
    const QModelIndex index = IndexOfShot(update.first);
    if (index.isValid())
      emit dataChanged(index, index);
  }
}

void ShotListModel::TileChanged(int shot) {
  const QModelIndex index = IndexOfShot(shot);
  if (index.isValid())
    emit dataChanged(index, index, {Qt::DecorationRole});
}

void ShotListModel::SetMovieSeconds(int shot, double seconds) {
  if (shot < 0 || shot >= ShotCount())
    return;
  movieSeconds_[static_cast<size_t>(shot)] = seconds;
  const QModelIndex index = IndexOfShot(shot);
  if (index.isValid())
    emit dataChanged(index, index, {kMovieSecondsRole});
}

QModelIndex ShotListModel::IndexOfShot(int shot) const {
  if (shot < 0 || shot >= ShotCount())
    return {};
  const int row = rowOfShot_[static_cast<size_t>(shot)];
  return row >= 0 ? index(row, 0) : QModelIndex();
}

// headerRow and the result are rows of this model. A filter that hides rows numbers them
// differently, so a row from a filtered view must be mapped first.
std::vector<int> ShotListModel::RowsOfDay(int headerRow) const {
  std::vector<int> rows;
  for (size_t r = static_cast<size_t>(headerRow) + 1; r < rows_.size() && rows_[r].shot >= 0; ++r)
    rows.push_back(static_cast<int>(r));
  return rows;
}

int ShotListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

Qt::ItemFlags ShotListModel::flags(const QModelIndex& index) const {
  if (!index.isValid())
    return Qt::NoItemFlags;
  // A header is chosen through its shots, never itself.
  if (rows_[static_cast<size_t>(index.row())].shot < 0)
    return Qt::ItemIsEnabled;
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

QVariant ShotListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount())
    return {};
  const Row& row = rows_[static_cast<size_t>(index.row())];
  if (role == kIsHeaderRole)
    return row.shot < 0;
  if (role == kShotRole)
    return row.shot;
  if (role == kDayRole)
    return row.day;
  // Below this block row.shot is a real index, so shots_ and movieSeconds_ can be read without a
  // check. Headers answer only the roles above and their day's count.
  if (row.shot < 0) {
    if (role == kDayCountRole)
      return dayCount_[static_cast<size_t>(index.row())];
    return {};
  }
  const CatalogueShot& shot = shots_[static_cast<size_t>(row.shot)];
  switch (role) {
    case Qt::DisplayRole: {
      // A shot of several files by the name they share (its badges name their kinds).
      const QString name = QString::fromStdString(shot.files.front().name);
      // A.CR2 together with A.JPG shows as A, a lone A.CR2 keeps its ending. Only the last ending
      // goes, so A.B.JPG in a group becomes A.B. The call to front() needs the shot to have at
      // least one file.
      return shot.files.size() > 1 ? QFileInfo(name).completeBaseName() : name;
    }
    case Qt::ToolTipRole: {
      QStringList names;
      for (const CatalogueFile& file : shot.files) names << QString::fromStdString(file.path);
      for (const std::string& saved : shot.savedAs)
        names << QCoreApplication::translate("ChooseFiles", "取り込み済み: %1")
                     .arg(QString::fromStdString(saved));
      return names.join('\n');
    }
    case Qt::DecorationRole:
      return tileOf_ ? tileOf_(row.shot) : QImage();
    case kImportedRole:
      return shot.state == LedgerState::kImported;
    case kSavedAsRole: {
      QStringList saved;
      for (const std::string& path : shot.savedAs) saved << QString::fromStdString(path);
      return saved;
    }
    case kMembersRole: {
      QStringList extensions;
      for (const CatalogueFile& file : shot.files)
        extensions << QFileInfo(QString::fromStdString(file.name)).suffix().toUpper();
      return extensions;
    }
    case kMovieSecondsRole: {
      const double seconds = movieSeconds_[static_cast<size_t>(row.shot)];
      // A length of 0 counts as known; the -1 set by SetShots gives an empty QVariant.
      return seconds >= 0 ? QVariant(seconds) : QVariant();
    }
    case kBytesRole:
      return QVariant::fromValue<qulonglong>(shot.Bytes());
    case kTimeTextRole:
      return QString::asprintf("%02u:%02u:%02u", shot.time.Hour, shot.time.Minute,
                               shot.time.Second);
    default:
      return {};
  }
}

}  // namespace lumidrop
