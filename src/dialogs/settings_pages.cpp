/*
 * Builds the pages of the settings sheet: each constructor sets up its form, binds controls to
 * AppSettings fields through exchange_ and connects the buttons. FileNamesPage also watches the
 * typed extension list and offers to add the sidecar types it lacks. TransferPage can also erase a
 * card's entries from the transfer ledger, which happens at the click and not through the bound
 * fields. The AppSettings object must outlive the pages, since the browse handlers keep a
 * reference to it.
 */
#include "dialogs/settings_pages.h"

#include <QCoreApplication>
#include <QMessageBox>

#include "dialogs/artwork.h"
#include "dialogs/number_spin_box.h"
#include "engine/run/transfer_filter.h"
#include "platform/desktop_services.h"
#include "platform/forget_card.h"
#include "settings/app_settings.h"
#include "settings/product_info.h"
#include "ui_about_page.h"
#include "ui_file_names_page.h"
#include "ui_folders_page.h"
#include "ui_transfer_page.h"
#include "ui_watching_page.h"

namespace lumidrop {
namespace {

template <class Page>
void ConnectManual(Page* page, QPushButton* button) {
  QObject::connect(button, &QPushButton::clicked, page, [] { ShowManual(); });
}

}  // namespace

FoldersPage::FoldersPage(AppSettings& values) : ui_(std::make_unique<Ui::FoldersPage>()) {
  ui_->setupUi(this);
  exchange_.Text(ui_->saveDir, values.SaveDir);
  exchange_.Text(ui_->backupDir, values.BackupDir);
  exchange_.Check(ui_->dirTransfer, values.DirTransfer);
  exchange_.Text(ui_->dirFormat, values.DirFormat);
  ConnectManual(this, ui_->manualButton);
  connect(ui_->browseSaveDir, &QPushButton::clicked, this,
          [this, &values] { ChooseSaveFolder(this, exchange_, values.SaveDir); });
  connect(ui_->browseBackupDir, &QPushButton::clicked, this,
          [this, &values] { ChooseBackupFolder(this, exchange_, values.BackupDir); });
}
FoldersPage::~FoldersPage() = default;

FileNamesPage::FileNamesPage(AppSettings& values) : ui_(std::make_unique<Ui::FileNamesPage>()) {
  ui_->setupUi(this);
  exchange_.Check(ui_->changeFilename, values.ChangeFilename);
  exchange_.Text(ui_->filenameFormat, values.FilenameFormat);
  exchange_.Text(ui_->exts, values.Exts);
  // An empty list means the default one: shown where the list is typed.
  ui_->exts->setPlaceholderText(QString::fromUtf8(kDefaultExts));
  ui_->exts->setToolTip(QString::fromUtf8(kDefaultExts));
  // A list kept from before sidecars travelled with their pictures: offered, never changed
  // unasked.
  const auto missingSidecars = [this] {
    // An empty field stands for the default list, so the test runs against that list and not
    // against nothing.
    const std::string typed = ui_->exts->text().toStdString();
    const std::string list = typed.empty() ? std::string(kDefaultExts) : typed;
    QStringList missing;
    // Each type is tried with a made-up file name, such as "a.XMP", so that
    // MatchesTransferExtension decides and the list is not parsed a second way here.
    for (const char* ext : {"XMP", "THM", "AAE"})
      if (!MatchesTransferExtension(list, std::string("a.") + ext))
        missing << QString::fromLatin1(ext);
    return missing;
  };
  // missingSidecars is captured by value because this handler outlives the constructor's locals.
  const auto offerSidecars = [this, missingSidecars] {
    ui_->addSidecars->setVisible(!missingSidecars().isEmpty());
  };
  offerSidecars();
  connect(ui_->exts, &QLineEdit::textChanged, this, offerSidecars);
  connect(ui_->addSidecars, &QPushButton::clicked, this, [this, missingSidecars] {
    QString list = ui_->exts->text().trimmed();
    // Adding to an empty list would end the default's effect, so the default is written out first.
    if (list.isEmpty())
      list = QString::fromUtf8(kDefaultExts);
    // The missing types are worked out once, from the field's text, before the loop changes list.
    // With all three missing, "JPG" becomes "JPG,XMP,THM,AAE", and "JPG," gets no second comma.
    for (const QString& ext : missingSidecars()) list += (list.endsWith(',') ? "" : ",") + ext;
    // Fires textChanged, which runs offerSidecars again and hides the button once nothing is
    // missing.
    ui_->exts->setText(list);
  });
  exchange_.Choice(ui_->overWrite, values.OverWrite);
  exchange_.Number(ui_->figure, values.Figure);
  ConnectManual(this, ui_->manualButton);
}
FileNamesPage::~FileNamesPage() = default;

TransferPage::TransferPage(AppSettings& values) : ui_(std::make_unique<Ui::TransferPage>()) {
  ui_->setupUi(this);
  exchange_.Number(ui_->minFileSize, values.MinFileSize);
  exchange_.Choice(ui_->fileDelete, values.FileDelete);
  exchange_.Choice(ui_->finalize, values.Finalize);
  exchange_.Text(ui_->exeFileName, values.ExeFileName);
  exchange_.Check(ui_->showResult, values.ShowResult);
  exchange_.Check(ui_->newOnly, values.NewOnly);
  exchange_.Check(ui_->autoRotate, values.AutoRotate);
  ConnectManual(this, ui_->manualButton);
  connect(ui_->browseProgram, &QPushButton::clicked, this,
          [this, &values] { ChooseProgram(this, exchange_, values.ExeFileName); });
  // Held in a member and looked up at each click, so another function assigned to it later
  // replaces the folder chooser. An empty result means that no folder was chosen.
  ChooseCardFolder = [this] {
    return BrowseForFolderPath(
        this,
        QCoreApplication::translate("SettingsSheet",
                                    "記録を消すカードのフォルダを選択してください."),
        {});
  };
  connect(ui_->forgetCard, &QPushButton::clicked, this, [this] {
    const QString folder = ChooseCardFolder();
    if (folder.isEmpty())
      return;
    CardIdentity card;
    std::string problem;
    // A negative result means failure, with the reason in problem; 0 or more is the number of
    // entries removed, so 0 still gets the report below. card goes through this call before
    // CardDescription reads it.
    const int forgotten = ForgetCardInLedger(folder.toStdString(), card, problem);
    if (forgotten < 0) {
      ShowErrorBox(this,
                   QCoreApplication::translate("SettingsSheet", "取り込みの記録を使えません.\n%1")
                       .arg(QString::fromStdString(problem)));
      return;
    }
    // The count goes in first and the text with the folder last, so a percent sign in a path is
    // not taken for a place marker.
    QMessageBox box(
        QMessageBox::Information, windowTitle(),
        QCoreApplication::translate("SettingsSheet", "取り込みの記録から %1 件を消しました.\n(%2)")
            .arg(forgotten)
            .arg(QString::fromStdString(CardDescription(folder.toStdString(), card))),
        QMessageBox::Ok, this);
    box.exec();
  });
}
TransferPage::~TransferPage() = default;

WatchingPage::WatchingPage(AppSettings& values) : ui_(std::make_unique<Ui::WatchingPage>()) {
  ui_->setupUi(this);
  exchange_.Check(ui_->watchDrive, values.WatchDrive);
  exchange_.Check(ui_->onlyDcf, values.OnlyDCF);
  exchange_.Choice(ui_->showConfirm, values.ShowConfirm);
  ConnectManual(this, ui_->manualButton);
}
WatchingPage::~WatchingPage() = default;

AboutPage::AboutPage(AppSettings& values) : ui_(std::make_unique<Ui::AboutPage>()) {
  ui_->setupUi(this);
  exchange_.Check(ui_->showSplash, values.ShowSplash);
  ui_->picture->setPixmap(SplashPixmap());
  ui_->nameLine->setText(QStringLiteral("%1 Version %2 (%3)")
                             .arg(QString::fromUtf8(kProductName),
                                  QString::fromUtf8(kProductVersion),
                                  QString::fromUtf8(kReleaseDate)));
  // Falls back to the manual when no home page is set.
  connect(ui_->homePage, &QPushButton::clicked, this, [] {
    if (*kMakerHomePage == '\0')
      ShowManual();
    else
      DesktopServices::OpenUrl(QString::fromUtf8(kMakerHomePage));
  });
  ConnectManual(this, ui_->manualButton);
}
AboutPage::~AboutPage() = default;

}  // namespace lumidrop
