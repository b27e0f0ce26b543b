#pragma once

namespace lumidrop {

// SIGTERM, SIGINT and SIGHUP end the program through the event loop, as "終了" does, so that
// the icon is removed and the lock released.
void QuitOnTerminationSignals();

}  // namespace lumidrop
