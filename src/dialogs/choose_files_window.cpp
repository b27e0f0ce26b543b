/*
 * Lets the user pick shots from a card or a camera in a grid of tiles. Both constructors prepare a
 * catalogue reader and a tile loader and hand them to SetUp, which joins model, filter, grid and
 * preview and starts the reader. The reader then fills the window in steps: the listing selects
 * everything, named batches update the shots, and the end narrows the choice to new shots unless
 * the user has changed it. Shot numbers index the model, while grid rows are the filter's and
 * include day headers, which carry a negative shot number.
 */
#include "dialogs/choose_files_window.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QLocale>
#include <QMenu>
#include <QMessageBox>
#include <QScreen>
#include <QShortcut>
#include <QStandardPaths>

#include "dialogs/catalogue_reader.h"
#include "dialogs/dialog_services.h"
#include "dialogs/shot_filter_proxy.h"
#include "dialogs/shot_grid_view.h"
#include "dialogs/shot_list_model.h"
#include "dialogs/shot_preview.h"
#include "dialogs/shot_tile_delegate.h"
#include "dialogs/tile_loader.h"
#include "platform/database_location.h"
#include "platform/identify_card.h"
#include "settings/app_settings.h"
#include "ui_choose_files_window.h"

namespace lumidrop {
namespace {

// Tiles are made at two sizes: small ones serve every zoom up to their edge.
int MadeEdgeFor(int edge) {
  // A zoom of 160 gives 160 and one of 161 gives 320, so moving the slider within one band asks
  // for no other size.
  return edge <= 160 ? 160 : 320;
}

std::string TileCacheFolder() {
  return (QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
          QStringLiteral("/lumidrop/tiles"))
      .toStdString();
}

}  // namespace

ChooseFilesWindow::ChooseFilesWindow(std::string source, CatalogueRules rules, QWidget* parent)
    : QDialog(parent, Qt::Window),
      ui_(std::make_unique<Ui::ChooseFilesWindow>()),
      source_(std::move(source)),
      rules_(std::move(rules)),
      model_(new ShotListModel(this)),
      filter_(new ShotFilterProxy(this)) {
  if (rules_.exts.empty())
    rules_.exts = kDefaultExts;  // as the run takes an empty list
  const CardIdentity card = IdentifyCard(source_);
  SetUp(std::make_unique<CatalogueReader>(source_, rules_, card, UserImportLedgerPath()),
        std::make_unique<TileLoader>(card, TileCacheFolder()));
}

ChooseFilesWindow::ChooseFilesWindow(ChooserSource source, CatalogueRules rules, QWidget* parent)
    : QDialog(parent, Qt::Window),
      ui_(std::make_unique<Ui::ChooseFilesWindow>()),
      source_(source.shownName),
      rules_(std::move(rules)),
      model_(new ShotListModel(this)),
      filter_(new ShotFilterProxy(this)) {
  // With a lister set the reader skips naming and the ledger, so no named batch follows the
  // listing and the shots keep the state the lister gave them.
  auto reader = std::make_unique<CatalogueReader>(source_, rules_, source.card, std::string());
  reader->SetLister(std::move(source.list));
  auto tiles = std::make_unique<TileLoader>(source.card, TileCacheFolder());
  tiles->SetTileMaker(std::move(source.tile), /*threads=*/1);
  SetUp(std::move(reader), std::move(tiles));
}

void ChooseFilesWindow::SetUp(std::unique_ptr<CatalogueReader> reader,
                              std::unique_ptr<TileLoader> tiles) {
  ui_->setupUi(this);
  // A card is looked over: the window opens at most of the screen, not at its least size.
  if (const QScreen* screen = this->screen())
    resize(screen->availableGeometry().size() * 0.7);
  ui_->headline->setText(QCoreApplication::translate("ChooseFiles", "転送元: %1")
                             .arg(QString::fromStdString(source_)));
  filter_->setSourceModel(model_);
  ui_->grid->setModel(filter_);
  // UpdateSummary enables it once at least one shot is chosen.
  ui_->startButton->setEnabled(false);

  // The lambdas below reach the loader through tiles_, so it is set before any of them can run.
  tiles_ = std::move(tiles);
  model_->SetTileSource([this](int shot) { return tiles_->Tile(shot); });
  connect(tiles_.get(), &TileLoader::tileReady, model_, &ShotListModel::TileChanged);
  connect(tiles_.get(), &TileLoader::movieLength, model_, &ShotListModel::SetMovieSeconds);
  connect(ui_->grid, &ShotGridView::visibleShotsChanged, this,
          [this] { tiles_->Prefer(ui_->grid->VisibleShots()); });
  // These changes put other shots under the viewport without any scrolling, so the grid must
  // announce again what is visible or the loader would go on preferring the old tiles.
  connect(filter_, &QAbstractItemModel::layoutChanged, ui_->grid, &ShotGridView::AnnounceVisible);
  connect(filter_, &QAbstractItemModel::modelReset, ui_->grid, &ShotGridView::AnnounceVisible);
  connect(filter_, &QAbstractItemModel::rowsInserted, ui_->grid, &ShotGridView::AnnounceVisible);
  connect(filter_, &QAbstractItemModel::rowsRemoved, ui_->grid, &ShotGridView::AnnounceVisible);

  // setModel gives the view a new selection model, so this connection has to come after it.
  // Changes made while selecting_ is set are the window's own and do not count as the user's
  // choice.
  connect(ui_->grid->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
    if (!selecting_)
      userChose_ = true;
    UpdateSummary();
  });
  connect(ui_->grid, &ShotGridView::previewRequested, this, &ChooseFilesWindow::ShowPreview);
  ui_->grid->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(ui_->grid, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    QModelIndex index = ui_->grid->indexAt(at);
    if (!index.isValid())
      index = ui_->grid->currentIndex();  // the menu key
    // An invalid index gives 0 here, which would pass for the first shot; the test below therefore
    // asks isValid as well as the sign.
    const int shot = index.data(ShotListModel::kShotRole).toInt();
    if (!index.isValid() || shot < 0)
      return;
    QMenu menu(this);
    QAction* preview = menu.addAction(QCoreApplication::translate("ChooseFiles", "大きく表示"));
    QAction* check =
        menu.addAction(QCoreApplication::translate("ChooseFiles", "保存先のファイルを検査"));
    check->setEnabled(index.data(ShotListModel::kImportedRole).toBool());
    // A menu closed without a choice gives null, which matches neither action.
    QAction* chosen = menu.exec(ui_->grid->viewport()->mapToGlobal(at));
    if (chosen == preview)
      ShowPreview(index);
    else if (chosen == check)
      CheckSavedCopiesOf(shot);
  });
  // ChooseNew works with selecting_ set, so the selection handler does not see a user's choice;
  // the button press is recorded here instead.
  connect(ui_->selectNew, &QPushButton::clicked, this, [this] {
    ChooseNew();
    userChose_ = true;
  });
  connect(ui_->selectAll, &QPushButton::clicked, ui_->grid, &QAbstractItemView::selectAll);
  connect(ui_->selectNone, &QPushButton::clicked, ui_->grid, &QAbstractItemView::clearSelection);
  connect(ui_->hideImported, &QCheckBox::toggled, this, [this](bool hide) {
    filter_->SetHideImported(hide);
    UpdateSummary();
  });
  connect(ui_->zoom, &QSlider::valueChanged, this, &ChooseFilesWindow::SetZoom);
  // Ctrl+Plus and Ctrl+Minus anywhere in the window; on the tiles, Ctrl with the wheel too.
  const auto zoomBy = [this](int step) {
    // The slider holds the value within its range, so a step past either end changes nothing; a
    // real change reaches SetZoom through valueChanged.
    ui_->zoom->setValue(ui_->zoom->value() + step * ui_->zoom->pageStep());
  };
  connect(new QShortcut(QKeySequence::ZoomIn, this), &QShortcut::activated, this,
          [zoomBy] { zoomBy(1); });
  connect(new QShortcut(QKeySequence::ZoomOut, this), &QShortcut::activated, this,
          [zoomBy] { zoomBy(-1); });
  connect(ui_->grid, &ShotGridView::zoomRequested, this, zoomBy);
  connect(ui_->startButton, &QPushButton::clicked, this, &QDialog::accept);
  connect(ui_->cancelButton, &QPushButton::clicked, this, &QDialog::reject);
  // The slider's first value was set before the connection above, so the grid and the loader are
  // given it by hand.
  SetZoom(ui_->zoom->value());

  preview_ = new ShotPreview(
      [this](int shot) -> const CatalogueShot* {
        // A shot number outside the model gives null instead of reading past its end.
        return shot >= 0 && shot < model_->ShotCount() ? &model_->Shot(shot) : nullptr;
      },
      [this](int shot, int step) { return StepFrom(shot, step); }, this);
  connect(preview_, &QDialog::finished, ui_->grid, [this] { ui_->grid->setFocus(); });

  // The callbacks are set before the thread starts. The reader queues them to the window's thread,
  // so they may touch the widgets without a lock.
  reader_ = std::move(reader);
  reader_->onListed = [this](std::vector<CatalogueShot> shots) { Listed(std::move(shots)); };
  reader_->onNamed = [this](CatalogueReader::Named named) { Named(std::move(named)); };
  reader_->onDone = [this] {
    // The order counts: read_ lets UpdateSummary drop its note about reading, and the filter is
    // brought up to date before ChooseNew walks its rows.
    read_ = true;
    filter_->Refilter();
    // Until the user chooses, the choice is what is new on the card.
    if (!userChose_)
      ChooseNew();
    UpdateSummary();
    emit catalogueRead();
  };
  reader_->Start();
  ui_->grid->setFocus();
}

ChooseFilesWindow::~ChooseFilesWindow() {
  reader_.reset();  // its thread ends before the model it feeds
  tiles_->Stop();
}

ShotGridView* ChooseFilesWindow::Grid() const {
  return ui_->grid;
}

void ChooseFilesWindow::Listed(std::vector<CatalogueShot> shots) {
  // The loader takes the list before the next line moves it away. Model and loader speak of a shot
  // by its number, so both must hold the same list.
  tiles_->SetShots(shots);
  model_->SetShots(std::move(shots));
  // Everything is chosen until the ledger tells what is new; the focus on the first tile.
  SelectProgrammatically([this] {
    ui_->grid->selectAll();
    // Row 0 is the first day's header, so the first tile is row 1. NoUpdate moves the focus alone
    // and leaves the selection just made as it is.
    ui_->grid->selectionModel()->setCurrentIndex(filter_->index(1, 0),
                                                 QItemSelectionModel::NoUpdate);
  });
  ui_->grid->AnnounceVisible();
  emit catalogueListed();
}

void ChooseFilesWindow::Named(std::vector<std::pair<int, CatalogueShot>> named) {
  model_->UpdateShots(std::move(named));
  // The batch may bring marks of earlier imports, so a filter that hides imported shots has to
  // judge its rows again; otherwise that work is spared.
  if (filter_->HidesImported())
    filter_->Refilter();
}

// The flag works because selectionChanged is delivered directly, inside select(). Calls must not
// nest: the inner one would clear the flag while the outer one is still selecting. The summary is
// written at the end even if the selection did not change.
void ChooseFilesWindow::SelectProgrammatically(const std::function<void()>& select) {
  selecting_ = true;
  select();
  selecting_ = false;
  UpdateSummary();
}

void ChooseFilesWindow::ChooseNew() {
  SelectProgrammatically([this] {
    // Runs of new shots, a range each: a range a row makes a card of 10,000 shots slow to
    // choose (the selection compares its ranges pairwise).
    QItemSelection fresh;
    int runStart = -1;
    const int rows = filter_->rowCount();
    // The pass at row == rows has an invalid index, which counts as not new and so closes a run
    // reaching the last row. With a header at 0, new shots at 1 and 2, an imported one at 3 and a
    // new one at 4, the ranges are 1 to 2 and 4 to 4.
    for (int row = 0; row <= rows; ++row) {
      const QModelIndex index = row < rows ? filter_->index(row, 0) : QModelIndex();
      const bool isNew = index.isValid() && !index.data(ShotListModel::kIsHeaderRole).toBool() &&
                         !index.data(ShotListModel::kImportedRole).toBool();
      if (isNew && runStart < 0)
        runStart = row;
      if (!isNew && runStart >= 0) {
        fresh.select(filter_->index(runStart, 0), filter_->index(row - 1, 0));
        runStart = -1;
      }
    }
    // The old choice is replaced, not added to; when nothing is new, nothing stays chosen.
    ui_->grid->selectionModel()->select(fresh, QItemSelectionModel::ClearAndSelect);
  });
}

// Selected headers are skipped, and a shot with two files adds both paths. The selection lives on
// the filter's rows, so shots hidden there are not among the result.
ChosenFiles ChooseFilesWindow::Chosen() const {
  ChosenFiles chosen;
  for (const QModelIndex& index : ui_->grid->selectionModel()->selectedIndexes()) {
    const int shot = index.data(ShotListModel::kShotRole).toInt();
    if (shot < 0)
      continue;
    for (const CatalogueFile& file : model_->Shot(shot).files) chosen.insert(file.path);
  }
  return chosen;
}

int ChooseFilesWindow::ChosenShots() const {
  int shots = 0;
  for (const QModelIndex& index : ui_->grid->selectionModel()->selectedIndexes())
    shots += index.data(ShotListModel::kShotRole).toInt() >= 0;
  return shots;
}

// Counts the whole selection anew each time, so it may be called after any change. A shot of two
// files counts as one shot and two files.
void ChooseFilesWindow::UpdateSummary() {
  int shots = 0, files = 0;
  qulonglong bytes = 0;
  for (const QModelIndex& index : ui_->grid->selectionModel()->selectedIndexes()) {
    const int shot = index.data(ShotListModel::kShotRole).toInt();
    if (shot < 0)
      continue;
    ++shots;
    files += static_cast<int>(model_->Shot(shot).files.size());
    bytes += model_->Shot(shot).Bytes();
  }
  // The traditional format counts in steps of 1024 under the short unit names: 5,242,880 bytes are
  // 5 MB, shown with one decimal.
  const QString size = QLocale().formattedDataSize(static_cast<qint64>(bytes), 1,
                                                   QLocale::DataSizeTraditionalFormat);
  QString text =
      QCoreApplication::translate("ChooseFiles", "%1 / %2 件の撮影を選択 (%3 ファイル, %4)")
          .arg(shots)
          .arg(model_->ShotCount())
          .arg(files)
          .arg(size);
  // An empty model means an empty folder only once the reading is done; until then the note about
  // reading takes precedence.
  if (!read_)
    text += QStringLiteral("  ") +
            QCoreApplication::translate("ChooseFiles", "(撮影日時と取り込みの記録を読み込み中...)");
  else if (model_->ShotCount() == 0)
    text = QCoreApplication::translate(
        "Tray", "指定されたフォルダには転送対象のファイルが存在しませんでした.");
  ui_->summary->setText(text);
  ui_->startButton->setEnabled(shots > 0);
}

void ChooseFilesWindow::SetZoom(int edge) {
  ui_->grid->SetTileEdge(edge);
  tiles_->SetEdge(MadeEdgeFor(edge));
}

// Walks the filter's rows, so the preview follows the order on screen and passes over headers:
// from a tile at row 3 with a header at 4, a step of 1 lands on row 5. Running off either end
// makes the index invalid and gives -1, as does a shot the filter hides. The grid's current tile
// moves along.
int ChooseFilesWindow::StepFrom(int shot, int step) const {
  const QModelIndex source = model_->IndexOfShot(shot);
  QModelIndex at = filter_->mapFromSource(source);
  while (at.isValid()) {
    at = filter_->index(at.row() + step, 0);
    if (at.isValid() && !at.data(ShotListModel::kIsHeaderRole).toBool()) {
      ui_->grid->setCurrentIndex(at);
      ui_->grid->selectionModel()->setCurrentIndex(at, QItemSelectionModel::NoUpdate);
      return at.data(ShotListModel::kShotRole).toInt();
    }
  }
  return -1;
}

void ChooseFilesWindow::CheckSavedCopiesOf(int shot) {
  const SavedCopiesCheck check = CheckSavedCopies(model_->Shot(shot));
  QStringList lines;
  for (const std::string& path : check.missing)
    lines << QCoreApplication::translate("Verify", "見つかりません: %1")
                 .arg(QString::fromStdString(path));
  for (const std::string& path : check.changed)
    lines << QCoreApplication::translate("Verify", "内容が変わっています: %1")
                 .arg(QString::fromStdString(path));
  if (lines.isEmpty())
    lines << QCoreApplication::translate("ChooseFiles",
                                         "保存先の %1 件のファイルは取り込んだときのままです.")
                 .arg(check.same);
  // The good news is one line too, so the line count cannot tell it from a single missing file;
  // the two lists decide between information and warning.
  QMessageBox box(lines.size() == 1 && check.missing.empty() && check.changed.empty()
                      ? QMessageBox::Information
                      : QMessageBox::Warning,
                  QCoreApplication::translate("ChooseFiles", "保存先のファイルを検査"),
                  lines.join(QLatin1Char('\n')), QMessageBox::Ok, this);
  box.setObjectName(QStringLiteral("savedCopiesCheck"));
  box.exec();
}

void ChooseFilesWindow::ShowPreview(const QModelIndex& index) {
  const int shot = index.data(ShotListModel::kShotRole).toInt();
  if (shot < 0)
    return;
  preview_->Show(shot);
  preview_->open();  // window-modal; the tiles take the keys again when it closes
}

void ChooseFilesWindow::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  BringToFrontOnShow(this);
}

void ChooseFilesWindow::closeEvent(QCloseEvent* event) {
  // QDialog's own handler goes on to reject and so to done, and the destructor stops the loader as
  // well: Stop has to bear being called several times for one window.
  tiles_->Stop();
  QDialog::closeEvent(event);
}

// Accepting and rejecting both pass through here, so the loader is stopped before the caller's
// exec returns, whichever way the window ends.
void ChooseFilesWindow::done(int result) {
  tiles_->Stop();
  QDialog::done(result);
}

}  // namespace lumidrop
