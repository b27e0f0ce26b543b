#pragma once

#include <QDialog>
#include <array>
#include <memory>

#include "dialogs/settings_pages.h"
#include "settings/app_settings.h"

namespace Ui {
class SettingsSheet;
}

namespace lumidrop {

// The five-page settings sheet. It edits Settings, a copy the caller fills before and takes back
// only after OK. OK checks the path and name fields and, on a refused character, reopens the
// sheet on the page of that field with every edit in place.
class SettingsSheet : public QDialog {
  Q_OBJECT

 public:
  enum Page { kFolders = 0, kFileNames = 1, kTransfer = 2, kWatching = 3, kAbout = 4 };

  SettingsSheet(const QString& caption, int firstPage, QWidget* parent = nullptr);
  ~SettingsSheet() override;

  AppSettings Settings;

  // 1 after OK with every checked field clean, 2 after Cancel.
  int RunSheet();
  int CurrentPage() const;

  void accept() override;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void OnPageChanged(int index);

  std::unique_ptr<Ui::SettingsSheet> ui_;
  std::array<SettingPage*, 5> pages_{};
  std::array<bool, 5> shown_{};
  int current_ = 0;
  int firstPage_ = 0;
  bool switching_ = false;
};

}  // namespace lumidrop
