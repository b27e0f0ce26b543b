#pragma once

#include <functional>

namespace lumidrop {

// Serves the window thread's events until done() holds, looking at least every 100 ms. Not a
// nested exec(): a quit of the application ends every running loop at once, and would leave a
// worker that waits for the window thread unserved.
void ServeEventsUntil(const std::function<bool()>& done);

// Runs work on a thread of its own while the window thread goes on serving its events (timers,
// the tray, repaints); returns when the work is done.
void RunServingEvents(const std::function<void()>& work);

}  // namespace lumidrop
