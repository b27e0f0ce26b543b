#pragma once

#include <functional>

class QObject;

namespace lumidrop {

// Catches SIGTERM, SIGINT and SIGHUP from now on, before anything else can be signalled: a
// signal is noted (TerminationRequested) and kept for the watch below. Called first in main.
void InstallTerminationSignals();

// Turns SIGTERM, SIGINT and SIGHUP into a call of onSignal on the window thread, through the
// event loop (the handler itself only writes a byte), so that the program can end cleanly:
// cancel what runs, answer what asks, release its lock. Installed before any window shows.
void WatchTerminationSignals(QObject* context, std::function<void()> onSignal);

// Whether a termination signal has come; every step that would start something looks first.
bool TerminationRequested();

}  // namespace lumidrop
