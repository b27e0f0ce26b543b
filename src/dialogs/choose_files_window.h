#pragma once

#include <QDialog>
#include <functional>
#include <memory>
#include <string>

#include "base/card_identity.h"
#include "engine/choose/card_catalogue.h"
#include "engine/run/shot_choice.h"

namespace Ui {
class ChooseFilesWindow;
}

namespace lumidrop {

struct TileSource;

// Where the chooser's shots come from when they are no folder's files: a camera, whose files
// are listed already and show the camera's own previews until they are read in.
struct ChooserSource {
  std::string shownName;  // for the headline
  CardIdentity card;
  // The shots, on the reader's thread.
  std::function<std::vector<CatalogueShot>()> list;
  // A shot's tile, on the tile thread (one at a time: a camera answers one question at once).
  std::function<TileSource(const CatalogueShot& shot, int edge)> tile;
};

class CatalogueReader;
class ShotFilterProxy;
class ShotGridView;
class ShotListModel;
class ShotPreview;
class TileLoader;

// "取り込むファイルの選択": a card (or any folder) as the import would take it, one tile per
// shot under a header for each shooting day, imported shots marked; the user chooses, and
// "転送開始" hands the chosen shots to the import. The card is read on a thread of its own, its
// tiles on a pool: every key and scroll is answered while they come.
class ChooseFilesWindow : public QDialog {
  Q_OBJECT
 public:
  // rules: the import's own (extensions, minimum size, save folder, time shift).
  ChooseFilesWindow(std::string source, CatalogueRules rules, QWidget* parent = nullptr);
  // The same for a source that is no folder (a camera).
  ChooseFilesWindow(ChooserSource source, CatalogueRules rules, QWidget* parent = nullptr);
  ~ChooseFilesWindow() override;

  // The files of the chosen shots, by the paths the import walks.
  ChosenFiles Chosen() const;
  int ChosenShots() const;

  // For tests and the bench: the parts inside.
  ShotGridView* Grid() const;
  ShotListModel* Model() const { return model_; }
  ShotFilterProxy* Filter() const { return filter_; }
  TileLoader* Tiles() const { return tiles_.get(); }
  ShotPreview* Preview() const { return preview_; }
  bool CatalogueRead() const { return read_; }

  // Chooses the shots not imported before, and nothing else.
  void ChooseNew();
  // Reads the saved copies of an imported shot again and says whether they are as imported
  // (the SHA-256 the import recorded, as its certificate holds it).
  void CheckSavedCopiesOf(int shot);

 signals:
  void catalogueListed();
  void catalogueRead();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void done(int result) override;

 private:
  void Listed(std::vector<CatalogueShot> shots);
  void Named(std::vector<std::pair<int, CatalogueShot>> named);
  void UpdateSummary();
  void ShowPreview(const QModelIndex& index);
  int StepFrom(int shot, int step) const;
  void SetZoom(int edge);
  void SelectProgrammatically(const std::function<void()>& select);
  // What both constructors share: the layout, the model and view, the reader and the tiles.
  void SetUp(std::unique_ptr<CatalogueReader> reader, std::unique_ptr<TileLoader> tiles);

  std::unique_ptr<Ui::ChooseFilesWindow> ui_;
  std::string source_;
  CatalogueRules rules_;
  ShotListModel* model_;
  ShotFilterProxy* filter_;
  std::unique_ptr<CatalogueReader> reader_;
  std::unique_ptr<TileLoader> tiles_;
  ShotPreview* preview_ = nullptr;
  bool read_ = false;
  bool userChose_ = false;  // the user changed the choice: it is never replaced
  bool selecting_ = false;  // the window itself is changing the choice
};

}  // namespace lumidrop
