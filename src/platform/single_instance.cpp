#include "platform/single_instance.h"

#include <QDir>
#include <QStandardPaths>

namespace lumidrop {

bool SingleInstanceLock::Acquire() {
  QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  if (folder.isEmpty())
    folder = QDir::tempPath() + QStringLiteral("/lumidrop-") + qEnvironmentVariable("USER");
  QDir().mkpath(folder);
  lock_ = std::make_unique<QLockFile>(folder + QStringLiteral("/LumidropApplication.lock"));
  lock_->setStaleLockTime(0);  // only a lock whose process is gone is stale
  if (lock_->tryLock(0))
    return true;
  lock_.reset();
  return false;
}

void SingleInstanceLock::Release() {
  lock_.reset();
}

}  // namespace lumidrop
