/*
 * Declares the pages of the settings sheet. A shared base holds the bound controls and passes
 * reads and writes on to them, so code that handles the sheet can treat the pages alike; the
 * derived classes add their form and, in their constructors, the bindings. A page takes its
 * AppSettings by reference and does not own it.
 */
#pragma once

#include <QWidget>
#include <memory>

#include "dialogs/dialog_services.h"
#include "settings/app_settings.h"

namespace Ui {
class FolderSettingPage;
class FileSettingPage;
class TransferSettingPage;
class OvserveSettingPage;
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
  // Protected so that the derived constructors can register their controls in it; users of a page
  // go through the two methods above.
  FieldExchange exchange_;
};

class CFolderSettingPage : public SettingPage {
  Q_OBJECT
 public:
  explicit CFolderSettingPage(AppSettings& values);
  ~CFolderSettingPage() override;

 private:
  std::unique_ptr<Ui::FolderSettingPage> ui_;
};

class CFileSettingPage : public SettingPage {
  Q_OBJECT
 public:
  explicit CFileSettingPage(AppSettings& values);
  ~CFileSettingPage() override;

 private:
  std::unique_ptr<Ui::FileSettingPage> ui_;
};

class CTransferSettingPage : public SettingPage {
  Q_OBJECT
 public:
  explicit CTransferSettingPage(AppSettings& values);
  ~CTransferSettingPage() override;

 private:
  std::unique_ptr<Ui::TransferSettingPage> ui_;
};

class COvserveSettingPage : public SettingPage {
  Q_OBJECT
 public:
  explicit COvserveSettingPage(AppSettings& values);
  ~COvserveSettingPage() override;

 private:
  std::unique_ptr<Ui::OvserveSettingPage> ui_;
};

class CAboutPage : public SettingPage {
  Q_OBJECT
 public:
  explicit CAboutPage(AppSettings& values);
  ~CAboutPage() override;

 private:
  std::unique_ptr<Ui::AboutPage> ui_;
};

}  // namespace lumidrop
