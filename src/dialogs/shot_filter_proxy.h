#pragma once

#include <QSortFilterProxyModel>

namespace lumidrop {

// The chooser's filter over ShotListModel: imported shots hidden on request, and a day's header
// only while a shot of that day shows.
class ShotFilterProxy : public QSortFilterProxyModel {
  Q_OBJECT
 public:
  using QSortFilterProxyModel::QSortFilterProxyModel;

  void SetHideImported(bool hide);
  bool HidesImported() const { return hideImported_; }
  // The marks changed (the ledger was read): headers are looked at again.
  void Refilter() { invalidateFilter(); }

 protected:
  bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

 private:
  bool ShotShown(int sourceRow) const;
  bool hideImported_ = false;
};

}  // namespace lumidrop
