#include "dialogs/background_count.h"

#include <QCoreApplication>
#include <atomic>
#include <thread>

#include "dialogs/dialog_services.h"
#include "engine/run_rules.h"
#include "engine/transfer_filter.h"

namespace lumidrop {

void RunServingEvents(const std::function<void()>& work) {
  std::atomic<bool> done{false};
  std::thread worker([&] {
    work();
    done.store(true);
    // Wakes the window thread's wait at once, not at its next look.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [] {}, Qt::QueuedConnection);
  });
  ServeEventsUntil([&done] { return done.load(); });
  worker.join();
}

int CountTargetFilesServingEvents(const std::string& folder, const std::string& exts,
                                  const std::string& saveDir, std::uint64_t* bytes) {
  int count = 0;
  RunServingEvents([&] { count = CountTargetFiles(folder, exts, saveDir, bytes); });
  return count;
}

}  // namespace lumidrop
