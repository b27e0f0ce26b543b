#include "dialogs/background_count.h"

#include <QCoreApplication>
#include <QTimer>
#include <atomic>
#include <thread>

#include "engine/transfer_filter.h"

namespace lumidrop {

int CountTargetFilesServingEvents(const std::string& folder, const std::string& exts,
                                  const std::string& saveDir) {
  std::atomic<bool> done{false};
  int count = 0;
  std::thread counter([&] {
    count = CountTargetFiles(folder, exts, saveDir);
    done.store(true);
  });
  QTimer wake;  // wakes the wait below to look at the flag
  wake.start(20);
  while (!done.load()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  counter.join();
  return count;
}

}  // namespace lumidrop
