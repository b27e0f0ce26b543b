#include "platform/termination_signal.h"

#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QObject>
#include <QSocketNotifier>
#include <atomic>

namespace lumidrop {
namespace {

int g_signalPipe[2] = {-1, -1};
std::atomic<bool> g_requested{false};

void OnSignal(int) {
  g_requested.store(true);
  const char byte = 1;
  [[maybe_unused]] auto written = ::write(g_signalPipe[1], &byte, 1);
}

}  // namespace

void WatchTerminationSignals(QObject* context, std::function<void()> onSignal) {
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_signalPipe) != 0)
    return;
  auto* notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, context);
  QObject::connect(notifier, &QSocketNotifier::activated, context,
                   [onSignal = std::move(onSignal)] {
                     char byte;
                     [[maybe_unused]] auto got = ::read(g_signalPipe[0], &byte, 1);
                     onSignal();
                   });
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) sigaction(signal, &action, nullptr);
}

bool TerminationRequested() {
  return g_requested.load();
}

}  // namespace lumidrop
