/*
 * Asks xdg-mime for the plain-text default, reads the Exec line of that desktop entry and starts
 * its command with the path put in. If that yields no command or the start fails, a fixed list of
 * editors is tried in order. Last, a file that exists is handed to the desktop's general opener.
 */
#include "platform/text_editor.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTextStream>

#include "platform/desktop_services.h"

namespace lumidrop {
namespace {

// The command of the desktop entry that the desktop chose for plain text, if any.
QStringList DefaultEditorCommand() {
  QProcess query;
  query.start(QStringLiteral("xdg-mime"),
              {QStringLiteral("query"), QStringLiteral("default"), QStringLiteral("text/plain")});
  // Blocks the caller for up to three seconds; a timeout or an xdg-mime that cannot start counts
  // as no default.
  if (!query.waitForFinished(3000))
    return {};
  const QString entry = QString::fromUtf8(query.readAllStandardOutput()).trimmed();
  if (entry.isEmpty())
    return {};
  const QString file = QStandardPaths::locate(QStandardPaths::ApplicationsLocation, entry);
  QFile desktopFile(file);
  if (file.isEmpty() || !desktopFile.open(QIODevice::ReadOnly | QIODevice::Text))
    return {};
  QTextStream in(&desktopFile);
  bool inMainGroup = false;
  while (!in.atEnd()) {
    const QString line = in.readLine().trimmed();
    // Other groups of the entry can hold Exec lines of their own, so the flag is set anew at each
    // group header.
    if (line.startsWith(u'['))
      inMainGroup = line == QStringLiteral("[Desktop Entry]");
    if (inMainGroup && line.startsWith(QStringLiteral("Exec=")))
      return QProcess::splitCommand(line.mid(5));
  }
  return {};
}

}  // namespace

bool OpenInTextEditor(const QString& path) {
  QStringList command = DefaultEditorCommand();
  if (!command.isEmpty()) {
    const QString program = command.takeFirst();
    QStringList arguments;
    bool placed = false;
    // With "gedit --wait %U" and /tmp/a.txt the arguments become --wait and /tmp/a.txt; other
    // arguments that start with % are dropped.
    for (const QString& argument : command) {
      if (argument == QStringLiteral("%f") || argument == QStringLiteral("%F") ||
          argument == QStringLiteral("%u") || argument == QStringLiteral("%U")) {
        arguments << path;
        placed = true;
      } else if (!argument.startsWith(u'%')) {
        arguments << argument;
      }
    }
    // A command without a file placeholder would otherwise start the editor with no file.
    if (!placed)
      arguments << path;
    if (DesktopServices::StartProgram(program, arguments))
      return true;
  }
  // Well-known desktop editors, in case the desktop named none.
  for (const char* editor : {"gnome-text-editor", "gedit", "kwrite", "kate", "mousepad", "xed",
                             "pluma", "featherpad", "leafpad"}) {
    const QString program = QStandardPaths::findExecutable(QString::fromUtf8(editor));
    if (!program.isEmpty() && DesktopServices::StartProgram(program, {path}))
      return true;
  }
  return QFile::exists(path) && DesktopServices::OpenPath(path);
}

}  // namespace lumidrop
