/*
 * A signal handler sets a flag and writes one byte into a socket pair; a notifier on the other end
 * turns that byte into a callback from the event loop. Handlers are installed once, and starting a
 * watch installs them if that has not happened yet. The flag is never cleared here.
 */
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
  // Just an atomic store and write() run here, since a handler can interrupt code that is
  // allocating or holds a lock.
  g_requested.store(true);
  const char byte = 1;
  [[maybe_unused]] auto written = ::write(g_signalPipe[1], &byte, 1);
}

}  // namespace

void InstallTerminationSignals() {
  if (g_signalPipe[0] >= 0)
    return;
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_signalPipe) != 0)
    return;
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) sigaction(signal, &action, nullptr);
}

void WatchTerminationSignals(QObject* context, std::function<void()> onSignal) {
  InstallTerminationSignals();
  if (g_signalPipe[0] < 0)
    return;
  // A signal that came before is still a byte in the socket: the notifier reports it at once.
  auto* notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, context);
  QObject::connect(notifier, &QSocketNotifier::activated, context,
                   [onSignal = std::move(onSignal)] {
                     char byte;
                     // Takes one byte per activation; left unread, it would make the notifier fire
                     // again and again.
                     [[maybe_unused]] auto got = ::read(g_signalPipe[0], &byte, 1);
                     onSignal();
                   });
}

bool TerminationRequested() {
  return g_requested.load();
}

}  // namespace lumidrop
