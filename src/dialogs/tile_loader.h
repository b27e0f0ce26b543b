#pragma once

#include <QCache>
#include <QImage>
#include <QObject>
#include <QThreadPool>
#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <unordered_set>
#include <vector>

#include "base/card_identity.h"
#include "engine/choose/card_catalogue.h"
#include "engine/choose/tile_cache.h"
#include "engine/choose/tile_picture.h"

namespace lumidrop {

// Makes the chooser's tiles on a pool of worker threads: the tiles in view first, then a spread
// over the whole card so that every part of it shows early. A new view re-orders what waits
// (work in flight finishes; a tile is one small decode). Tiles are kept in memory within a
// budget and on disk (TileCache), so that a card seen again shows at once. Nothing runs after
// the loader is gone: its destructor stops the queue and waits for the tiles in flight.
class TileLoader : public QObject {
  Q_OBJECT
 public:
  static constexpr qint64 kMemoryBudgetBytes = 64ll << 20;  // some 900 tiles at the default zoom

  TileLoader(CardIdentity card, std::string cacheFolder, QObject* parent = nullptr);
  ~TileLoader() override;

  // How a shot's tile is made where it is no folder's (a camera's previews), and on how many
  // threads; the default reads what the files hold.
  void SetTileMaker(std::function<TileSource(const CatalogueShot&, int edge)> make, int threads);

  // The shots whose tiles are made (after SetShots the queue holds all of them, spread).
  void SetShots(const std::vector<CatalogueShot>& shots);
  // The tiles' edge in pixels; a larger one than made so far makes them again.
  void SetEdge(int edge);
  // The shots in view, top to bottom: made before any other.
  void Prefer(const std::vector<int>& shots);
  // The tile of a shot, when it is made and still in memory.
  QImage Tile(int shot) const;
  // Stops making tiles (the window closes).
  void Stop();

  // What was read of the card for tiles, and how many were made (for the bench and tests).
  std::uint64_t BytesRead() const { return bytesRead_; }
  int TilesMade() const { return made_; }
  bool Idle() const;

 signals:
  void tileReady(int shot);
  void movieLength(int shot, double seconds);
  void allDone();

 private:
  struct Work {
    int shot;
    int generation;
  };
  void StartWorkers();
  void WorkerLoop();
  bool NextWork(Work& work);
  void Deliver(int shot, int generation, QImage image, bool fromCard, std::uint64_t bytes,
               std::optional<double> movieSeconds);

  CardIdentity card_;
  TileCache disk_;
  std::function<TileSource(const CatalogueShot&, int edge)> make_;
  QThreadPool pool_;
  mutable std::mutex mutex_;  // guards what the workers share: the queue, the shots, the edge
  std::vector<CatalogueShot> shots_;
  std::deque<int> queue_;
  std::vector<char> queued_;  // by shot
  int edge_ = 160;
  int generation_ = 0;
  int running_ = 0;
  std::atomic<bool> stopping_{false};
  QCache<int, QImage> memory_;
  std::unordered_set<int> known_;  // shots whose tile at this edge was made since SetEdge
  std::unordered_set<int> knownWithoutPicture_;  // of those, the ones with nothing to show
  std::uint64_t bytesRead_ = 0;
  int made_ = 0;
};

// The order in which a card's tiles are made when none is in view: a spread that halves its
// gaps (0, n/2, n/4, 3n/4, ...), so that a sample of every part of the card shows early.
std::vector<int> SpreadOrder(int count);

}  // namespace lumidrop
