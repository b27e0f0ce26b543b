#pragma once

#include <string>

#include "dialogs/choose_files_window.h"
#include "engine/run/shot_choice.h"
#include "settings/app_settings.h"
#include "settings/settings_store.h"

namespace lumidrop {

class DesktopNotifier;

// A source that becomes a folder only once the user has said yes: a camera, whose files are
// then read into a folder of their own.
class ReadInSource {
 public:
  virtual ~ReadInSource() = default;
  // The target files it holds.
  virtual int Count() const = 0;
  // Reads the files in, with a window of its own; the folder to walk, or empty when nothing was
  // read (the reason was shown).
  virtual std::string ReadIn() = 0;
  // Every file was read: the sources may be deleted once verified.
  virtual bool ReadCompletely() const = 0;
  // Deletes the source of a path of the folder.
  virtual bool Remove(const std::string& path) = 0;
  // A text with the folder's paths shown as the source's own.
  virtual std::string Shown(const std::string& text) const = 0;
  // What the chooser shows of the source before it is read in; nothing: no choosing.
  virtual std::optional<ChooserSource> Chooser() { return std::nullopt; }
  // Reads in only the chosen files (by the chooser's paths), each with its whole shot.
  virtual void KeepOnly(const ChosenFiles&) {}
};

// One source folder the whole way: count, confirmation (mode; nothing: no transfer at all),
// transfer behind the progress window, outcome message or deletion, the log window and the
// after-transfer action, each step told to the desktop's notifications with a notifier (the card
// only where no window shows it). Reads the settings, never changes them. False only when the
// folder holds no target file (then nothing was shown). With readIn, sourceDir is unused: the files
// are read in after the confirmation, and deleted through it. With chosen (the user chose the
// shots in the chooser, which was the confirmation), no confirmation is asked and only those
// shots travel; a confirmation window also offers the chooser ("選択...").
bool RunTransferSequence(const AppSettings& app, SettingsStore& store, const std::string& caption,
                         const std::string& sourceDir, std::optional<ConfirmMode> mode,
                         const std::string& headline, ReadInSource* readIn = nullptr,
                         DesktopNotifier* notifier = nullptr,
                         std::optional<ChosenFiles> chosen = std::nullopt);

}  // namespace lumidrop
