#include "dialogs/serve_events.h"

#include <QCoreApplication>
#include <QTimer>
#include <atomic>
#include <thread>

namespace lumidrop {

void ServeEventsUntil(const std::function<bool()>& done) {
  QTimer wake;  // wakes the wait below to look at done() again
  wake.start(100);
  while (!done()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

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

}  // namespace lumidrop
