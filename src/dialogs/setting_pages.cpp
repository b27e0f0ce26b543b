/*
 * Builds the pages of the settings sheet, one class to a page. Each constructor sets up its form,
 * registers controls with exchange_ together with the AppSettings fields they stand for, and
 * connects the buttons. The base class's WriteFields and ReadFields then work on whatever was
 * registered. The browse buttons' handlers keep a reference to the caller's AppSettings, so that
 * object must outlive the pages.
 */
#include "dialogs/setting_pages.h"

#include "dialogs/artwork.h"
#include "dialogs/number_spin_box.h"
#include "platform/desktop_services.h"
#include "settings/product_info.h"
#include "ui_about_page.h"
#include "ui_file_setting_page.h"
#include "ui_folder_setting_page.h"
#include "ui_ovserve_setting_page.h"
#include "ui_transfer_setting_page.h"

namespace lumidrop {
namespace {

template <class Page>
void ConnectManual(Page* page, QPushButton* button) {
  // The page is the connection's context object, so the connection ends when the page is
  // destroyed.
  QObject::connect(button, &QPushButton::clicked, page, [] { ShowManual(); });
}

}  // namespace

CFolderSettingPage::CFolderSettingPage(AppSettings& values)
    : ui_(std::make_unique<Ui::FolderSettingPage>()) {
  // Must come first: the control pointers in ui_ are set by setupUi.
  ui_->setupUi(this);
  exchange_.Text(ui_->saveDir, values.SaveDir);
  exchange_.Check(ui_->dirTransfer, values.DirTransfer);
  exchange_.Text(ui_->dirFormat, values.DirFormat);
  ConnectManual(this, ui_->manualButton);
  // The handler runs after the constructor has returned. values refers to the caller's settings
  // and not to a local copy, so the captured reference holds as long as those settings live.
  connect(ui_->browseSaveDir, &QPushButton::clicked, this,
          [this, &values] { ChooseSaveFolder(this, exchange_, values.SaveDir); });
}
// Out of line because the form types are complete only here; the header just declares them.
CFolderSettingPage::~CFolderSettingPage() = default;

CFileSettingPage::CFileSettingPage(AppSettings& values)
    : ui_(std::make_unique<Ui::FileSettingPage>()) {
  ui_->setupUi(this);
  exchange_.Check(ui_->changeFilename, values.ChangeFilename);
  exchange_.Text(ui_->filenameFormat, values.FilenameFormat);
  exchange_.Text(ui_->exts, values.Exts);
  exchange_.Choice(ui_->overWrite, values.OverWrite);
  exchange_.Number(ui_->figure, values.Figure);
  ConnectManual(this, ui_->manualButton);
}
CFileSettingPage::~CFileSettingPage() = default;

CTransferSettingPage::CTransferSettingPage(AppSettings& values)
    : ui_(std::make_unique<Ui::TransferSettingPage>()) {
  ui_->setupUi(this);
  exchange_.Number(ui_->minFileSize, values.MinFileSize);
  exchange_.Choice(ui_->fileDelete, values.FileDelete);
  exchange_.Choice(ui_->finalize, values.Finalize);
  exchange_.Text(ui_->exeFileName, values.ExeFileName);
  exchange_.Check(ui_->showResult, values.ShowResult);
  exchange_.Check(ui_->autoRotate, values.AutoRotate);
  ConnectManual(this, ui_->manualButton);
  connect(ui_->browseProgram, &QPushButton::clicked, this,
          [this, &values] { ChooseProgram(this, exchange_, values.ExeFileName); });
}
CTransferSettingPage::~CTransferSettingPage() = default;

COvserveSettingPage::COvserveSettingPage(AppSettings& values)
    : ui_(std::make_unique<Ui::OvserveSettingPage>()) {
  ui_->setupUi(this);
  exchange_.Check(ui_->watchDrive, values.WatchDrive);
  exchange_.Check(ui_->onlyDcf, values.OnlyDCF);
  exchange_.Choice(ui_->showConfirm, values.ShowConfirm);
  ConnectManual(this, ui_->manualButton);
}
COvserveSettingPage::~COvserveSettingPage() = default;

CAboutPage::CAboutPage(AppSettings& values) : ui_(std::make_unique<Ui::AboutPage>()) {
  ui_->setupUi(this);
  exchange_.Check(ui_->showSplash, values.ShowSplash);
  ui_->picture->setPixmap(SplashPixmap());
  // The three-argument arg fills all places in one pass, so a percent sign inside one of the texts
  // is not taken for a place marker.
  ui_->nameLine->setText(QStringLiteral("%1 Version %2 (%3)")
                             .arg(QString::fromUtf8(kProductName),
                                  QString::fromUtf8(kProductVersion),
                                  QString::fromUtf8(kReleaseDate)));
  connect(ui_->homePage, &QPushButton::clicked, this, [] {
    // With no home page set, the button opens the manual instead.
    if (*kMakerHomePage == '\0')
      ShowManual();
    else
      DesktopServices::OpenUrl(QString::fromUtf8(kMakerHomePage));
  });
  ConnectManual(this, ui_->manualButton);
}
CAboutPage::~CAboutPage() = default;

}  // namespace lumidrop
