#pragma once

#include <functional>

#include <QWidget>
#include <memory>

#include "dialogs/dialog_services.h"
#include "settings/app_settings.h"

namespace Ui {
class FoldersPage;
class FileNamesPage;
class TransferPage;
class WatchingPage;
class AboutPage;
}  // namespace Ui

namespace lumidrop {

// One page of the settings sheet: its controls bound to fields of the settings being edited.
// A page's tab label is its window title.
class SettingPage : public QWidget {
  Q_OBJECT
 public:
  using QWidget::QWidget;
  void WriteFields() { exchange_.Write(); }
  bool ReadFields() { return exchange_.Read(this); }

 protected:
  FieldExchange exchange_;
};

class FoldersPage : public SettingPage {
  Q_OBJECT
 public:
  explicit FoldersPage(AppSettings& values);
  ~FoldersPage() override;

 private:
  std::unique_ptr<Ui::FoldersPage> ui_;
};

class FileNamesPage : public SettingPage {
  Q_OBJECT
 public:
  explicit FileNamesPage(AppSettings& values);
  ~FileNamesPage() override;

 private:
  std::unique_ptr<Ui::FileNamesPage> ui_;
};

class TransferPage : public SettingPage {
  Q_OBJECT
 public:
  explicit TransferPage(AppSettings& values);
  ~TransferPage() override;

  // The folder chooser of "カードの記録を消す..." (tests answer it themselves).
  std::function<QString()> ChooseCardFolder;

 private:
  std::unique_ptr<Ui::TransferPage> ui_;
};

class WatchingPage : public SettingPage {
  Q_OBJECT
 public:
  explicit WatchingPage(AppSettings& values);
  ~WatchingPage() override;

 private:
  std::unique_ptr<Ui::WatchingPage> ui_;
};

class AboutPage : public SettingPage {
  Q_OBJECT
 public:
  explicit AboutPage(AppSettings& values);
  ~AboutPage() override;

 private:
  std::unique_ptr<Ui::AboutPage> ui_;
};

}  // namespace lumidrop
