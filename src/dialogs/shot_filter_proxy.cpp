/*
 * Decides for each source row whether the chooser shows it: a shot by its imported mark, a day's
 * header by looking through the shots that follow it.
 */
#include "dialogs/shot_filter_proxy.h"

#include "dialogs/shot_list_model.h"

namespace lumidrop {

void ShotFilterProxy::SetHideImported(bool hide) {
  if (hide == hideImported_)
    return;
  hideImported_ = hide;
  invalidateFilter();
}

bool ShotFilterProxy::ShotShown(int sourceRow) const {
  const QModelIndex index = sourceModel()->index(sourceRow, 0);
  return !hideImported_ || !index.data(ShotListModel::kImportedRole).toBool();
}

bool ShotFilterProxy::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const {
  if (sourceParent.isValid())
    return false;
  const QModelIndex index = sourceModel()->index(sourceRow, 0);
  if (!index.data(ShotListModel::kIsHeaderRole).toBool())
    return ShotShown(sourceRow);
  if (!hideImported_)
    return true;
  // The scan stops at the next header, so it stays within one day; if all three shots of a day are
  // hidden, the header goes too.
  for (int row = sourceRow + 1; row < sourceModel()->rowCount(); ++row) {
    if (sourceModel()->index(row, 0).data(ShotListModel::kIsHeaderRole).toBool())
      break;
    if (ShotShown(row))
      return true;
  }
  return false;
}

}  // namespace lumidrop
