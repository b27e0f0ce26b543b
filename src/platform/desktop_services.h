#pragma once

#include <QString>
#include <QStringList>
#include <functional>

namespace lumidrop {

// Opening documents, folders and web addresses with the desktop's own programs, and starting a
// program with an argument list; never through a command line built from text.
class DesktopServices {
 public:
  // Opens a local file or folder with its default program; false when nothing could open it.
  static bool OpenPath(const QString& path);
  // Opens a web address in the browser.
  static bool OpenUrl(const QString& url);
  // Starts a program detached; false when it could not be started.
  static bool StartProgram(const QString& program, const QStringList& arguments = {});

  // Tests watch what would be opened instead of opening it.
  using Observer =
      std::function<void(const QString& kind, const QString& target, const QStringList& arguments)>;
  static void SetObserverForTests(Observer observer);
};

}  // namespace lumidrop
