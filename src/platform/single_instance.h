#pragma once

#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <QString>
#include <memory>

namespace lumidrop {

// The one-instance-per-user rule: a lock file in the user's private runtime folder, with a
// local socket beside it through which a second start asks the first to come to the front.
// A lock left by a process that no longer runs is taken over.
class SingleInstanceLock : public QObject {
  Q_OBJECT

 public:
  enum class Outcome {
    kFirst,         // the lock is ours
    kAnotherRuns,   // another instance holds it and was asked to come to the front
    kNoSafeFolder,  // no private folder of this user could be had
  };
  Outcome Acquire();
  void Release();
  // A folder whose files the user wants to choose and import: a second start hands it to the
  // first (with its request to come to the front).
  void SetChooseFolder(const QString& folder) { chooseFolder_ = folder; }

  // The user's private runtime folder: XDG_RUNTIME_DIR, else /run/user/<uid>, else
  // <the user's cache folder>/lumidrop-runtime, created with mode 0700, else a new folder made by
  // mkdtemp; never a fixed name in a shared folder, and a folder that is not a real folder owned
  // by this user and closed to others is never used. Empty when none is safe.
  static QString PrivateRuntimeFolder();

 signals:
  // A second start asked this instance to show itself.
  // token: the activation token of the second start's launcher (Wayland), or empty.
  void activationRequested(const QString& token);
  // A second start asked this instance to let the user choose a folder's files to import.
  void chooseRequested(const QString& folder);

 private:
  QString chooseFolder_;
  std::unique_ptr<QLockFile> lock_;
  std::unique_ptr<QLocalServer> server_;
};

}  // namespace lumidrop
