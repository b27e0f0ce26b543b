#pragma once

#include <QAbstractListModel>
#include <QDate>
#include <QImage>
#include <functional>
#include <vector>

#include "engine/choose/card_catalogue.h"

namespace lumidrop {

// A card's shots for the chooser, grouped by shooting day: a header row for each day, then its
// shots in time order (walk order among equal times). Shots are known by their index in the
// catalogue; rows move when the shots' times are read and a day changes, and the view's
// selection moves with them.
class ShotListModel : public QAbstractListModel {
  Q_OBJECT
 public:
  enum Role {
    kIsHeaderRole = Qt::UserRole + 1,
    kShotRole,          // int: the shot's index, -1 for a header
    kDayRole,           // QDate
    kDayCountRole,      // int: a header's shots
    kImportedRole,      // bool
    kSavedAsRole,       // QStringList: where the ledger says its files went
    kMembersRole,       // QStringList: its files' extensions (badges)
    kMovieSecondsRole,  // double, where a movie's length is known
    kBytesRole,         // qulonglong
    kTimeTextRole,      // QString "HH:MM:SS"
  };

  explicit ShotListModel(QObject* parent = nullptr);

  // Takes the card's shots, as listed.
  void SetShots(std::vector<CatalogueShot> shots);
  // Shots read since (their times, their marks in the ledger): one relayout for all of them.
  void UpdateShots(std::vector<std::pair<int, CatalogueShot>> updates);
  // Where a shot's tile comes from (an empty image while it is being made).
  void SetTileSource(std::function<QImage(int shot)> tileOf) { tileOf_ = std::move(tileOf); }
  // A shot's tile is ready, or its movie length is known.
  void TileChanged(int shot);
  void SetMovieSeconds(int shot, double seconds);

  int ShotCount() const { return static_cast<int>(shots_.size()); }
  const CatalogueShot& Shot(int shot) const { return shots_[static_cast<size_t>(shot)]; }
  QModelIndex IndexOfShot(int shot) const;
  // The shot rows under a header row (the rows up to the next header).
  std::vector<int> RowsOfDay(int headerRow) const;

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

 private:
  struct Row {
    int shot = -1;  // -1: the header of day
    QDate day;
  };
  std::vector<Row> BuildRows() const;
  void Relayout(std::vector<Row> rows);

  std::vector<CatalogueShot> shots_;
  std::vector<Row> rows_;
  std::vector<int> rowOfShot_;
  std::vector<int> dayCount_;         // by row, for headers
  std::vector<double> movieSeconds_;  // by shot; negative: unknown
  std::function<QImage(int)> tileOf_;
};

QDate DayOf(const CatalogueShot& shot);

}  // namespace lumidrop
