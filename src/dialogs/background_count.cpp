#include "dialogs/background_count.h"

#include <QCoreApplication>
#include <atomic>
#include <thread>

#include "dialogs/dialog_services.h"
#include "engine/transfer_filter.h"

namespace lumidrop {

int CountTargetFilesServingEvents(const std::string& folder, const std::string& exts,
                                  const std::string& saveDir) {
  std::atomic<bool> done{false};
  int count = 0;
  std::thread counter([&] {
    count = CountTargetFiles(folder, exts, saveDir);
    done.store(true);
    // Wakes the window thread's wait at once, not at its next look.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [] {}, Qt::QueuedConnection);
  });
  ServeEventsUntil([&done] { return done.load(); });
  counter.join();
  return count;
}

}  // namespace lumidrop
