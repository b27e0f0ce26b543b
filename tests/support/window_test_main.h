#pragma once

#include <QObject>
#include <functional>
#include <memory>
#include <optional>

#include "platform/interface_language.h"

namespace lumidrop::testing {

class PrivateSessionBus;

// How a window test's program is set up before its test object is made.
struct WindowTestSetup {
  // A private session bus, started before the application so that it is the application's.
  bool privateBus = false;
  // A runtime folder (the single-instance lock), a data folder (the ledger of imports, the
  // user's database) and a cache folder (tiles, thumbnails) of the test's own.
  bool ownFolders = false;
  // As the resident program runs: closing the last window does not end the application.
  bool quitOnLastWindowClosed = true;
  // The interface language; nothing: the one the environment asks for.
  std::optional<UiLanguage> language = UiLanguage::Japanese;
};

// The main() of every window test: sets up as asked, makes the test object (given the private
// bus where there is one) and runs it with QTest.
int RunWindowTest(int argc, char** argv, const WindowTestSetup& setup,
                  const std::function<std::unique_ptr<QObject>(PrivateSessionBus* bus)>& make);

}  // namespace lumidrop::testing
