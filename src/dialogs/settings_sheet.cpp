#include "dialogs/settings_sheet.h"

#include <QPushButton>
#include <QTabBar>
#include <algorithm>

#include "ui_settings_sheet.h"

namespace lumidrop {

SettingsSheet::SettingsSheet(const QString& caption, int firstPage, QWidget* parent)
    // An ordinary window: the manual and the web pages it opens come up in front of it.
    : QDialog(parent, Qt::Dialog | Qt::WindowCloseButtonHint),
      ui_(std::make_unique<Ui::SettingsSheet>()),
      firstPage_(firstPage) {
  ui_->setupUi(this);
  setWindowTitle(caption);
  pages_ = {new FoldersPage(Settings), new FileNamesPage(Settings), new TransferPage(Settings),
            new WatchingPage(Settings), new AboutPage(Settings)};
  for (SettingPage* page : pages_) ui_->tabs->addTab(page, page->windowTitle());
  connect(ui_->tabs, &QTabWidget::currentChanged, this, &SettingsSheet::OnPageChanged);
  connect(ui_->buttons, &QDialogButtonBox::accepted, this, &SettingsSheet::accept);
  connect(ui_->buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  // As large as its fullest page and its row of tabs need, in either language: no page is
  // mostly empty space, and every tab shows without scrolling.
  const int tabsWidth = ui_->tabs->tabBar()->sizeHint().width() + 4 * layout()->spacing() +
                        layout()->contentsMargins().left() + layout()->contentsMargins().right();
  resize(std::max(sizeHint().width(), tabsWidth), sizeHint().height());
}

SettingsSheet::~SettingsSheet() = default;

int SettingsSheet::CurrentPage() const {
  return ui_->tabs->currentIndex();
}

int SettingsSheet::RunSheet() {
  for (;;) {
    shown_ = {};
    switching_ = true;
    ui_->tabs->setCurrentIndex(firstPage_);
    switching_ = false;
    current_ = firstPage_;
    if (exec() != QDialog::Accepted)
      return 2;
    CheckedFields fields{Settings.SaveDir, Settings.DirFormat, Settings.FilenameFormat,
                         Settings.Exts, Settings.ExeFileName};
    // The sheet has closed: the message stands alone, then the sheet opens on the bad field.
    const int failed = CheckForbiddenChars(nullptr, fields);
    if (failed == 0) {
      if (CheckBackupFolder(nullptr, Settings.SaveDir, Settings.BackupDir))
        return 1;
      firstPage_ = kFolders;
      continue;
    }
    static constexpr int kPageOfStep[] = {0, kFolders, kFolders, kFileNames, kFileNames, kTransfer};
    firstPage_ = kPageOfStep[failed];
  }
}

void SettingsSheet::showEvent(QShowEvent* event) {
  if (!shown_[current_]) {
    shown_[current_] = true;
    pages_[current_]->WriteFields();
  }
  QDialog::showEvent(event);
  BringToFrontOnShow(this);
}

void SettingsSheet::OnPageChanged(int index) {
  if (switching_)
    return;
  // Leaving a page reads it; a number field without a number keeps the user there. The page
  // being left comes back before it is read, so that the message stands over the field it is
  // about, not over a new page with empty controls.
  if (shown_[current_]) {
    switching_ = true;
    ui_->tabs->setCurrentIndex(current_);
    switching_ = false;
    if (!pages_[current_]->ReadFields())
      return;
    switching_ = true;
    ui_->tabs->setCurrentIndex(index);
    switching_ = false;
  }
  current_ = index;
  shown_[index] = true;
  pages_[index]->WriteFields();
}

void SettingsSheet::accept() {
  if (shown_[current_] && !pages_[current_]->ReadFields())
    return;
  QDialog::accept();
}

}  // namespace lumidrop
