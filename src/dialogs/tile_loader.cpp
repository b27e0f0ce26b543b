/*
 * Makes tiles on pool threads and hands them to the loader's own thread. SetShots and Prefer fill
 * a queue, StartWorkers launches loops that drain it, and each loop takes a tile from the disk
 * cache or makes it, then posts it to Deliver, which keeps it in memory and emits the signals. The
 * mutex covers the queue, shots, edge, generation and worker count. The memory cache and the sets
 * of known shots have no lock of their own, so the public calls that use them belong on the
 * loader's thread. SetTileMaker comes before SetShots, because workers read the maker without the
 * lock.
 */
#include "dialogs/tile_loader.h"

#include <QMetaObject>
#include <algorithm>

#include "engine/choose/tile_picture.h"

namespace lumidrop {
namespace {

QImage ImageOf(const TilePicture& picture) {
  // The image only borrows the picture's buffer here. The row length is given because rows are
  // packed: 5 pixels take 15 bytes, where QImage would otherwise assume 16.
  const QImage image(picture.rgb.data(), picture.width, picture.height, picture.width * 3,
                     QImage::Format_RGB888);
  // Owns its pixels, in the format the screen's painter draws without converting each time.
  return image.convertToFormat(QImage::Format_RGB32);
}

}  // namespace

std::vector<int> SpreadOrder(int count) {
  std::vector<int> order;
  order.reserve(static_cast<size_t>(std::max(count, 0)));
  if (count <= 0)
    return order;
  std::vector<char> taken(static_cast<size_t>(count), 0);
  // Steps that halve: every step-th shot not taken yet, the step halved each round.
  int step = 1;
  while (step < count) step *= 2;
  // The first round yields only 0, as the step is at least the count. For 6 the steps 8, 4, 2, 1
  // give 0, 4, 2, 1, 3, 5.
  for (; step >= 1; step /= 2)
    for (int i = 0; i < count; i += step)
      if (!taken[static_cast<size_t>(i)]) {
        taken[static_cast<size_t>(i)] = 1;
        order.push_back(i);
      }
  return order;
}

TileLoader::TileLoader(CardIdentity card, std::string cacheFolder, QObject* parent)
    : QObject(parent), card_(std::move(card)), disk_(std::move(cacheFolder)) {
  // Costs are counted in KiB, making the limit 65536; Deliver must use the same unit.
  memory_.setMaxCost(static_cast<int>(kMemoryBudgetBytes / 1024));
  pool_.setMaxThreadCount(std::max(2, QThread::idealThreadCount()));
}

void TileLoader::SetTileMaker(std::function<TileSource(const CatalogueShot&, int)> make,
                              int threads) {
  make_ = std::move(make);
  pool_.setMaxThreadCount(std::max(1, threads));
}

// The wait has to happen here: the pool is declared before the mutex and the queue, so its own
// destructor would wait only after those are gone.
TileLoader::~TileLoader() {
  Stop();
  pool_.waitForDone();
}

// Does not wait for tiles in flight, which are still delivered. Nothing resets the flag, so a
// stopped loader starts no more workers.
void TileLoader::Stop() {
  stopping_ = true;
  std::lock_guard<std::mutex> lock(mutex_);
  queue_.clear();
  std::fill(queued_.begin(), queued_.end(), 0);
}

void TileLoader::SetShots(const std::vector<CatalogueShot>& shots) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    shots_ = shots;
    // Results in flight carry the old number and are dropped by Deliver, since their index may now
    // mean another shot.
    ++generation_;
    queue_.clear();
    // 0 is not waiting, 1 is waiting; 2 exists only inside Prefer.
    queued_.assign(shots_.size(), 0);
    for (const int shot : SpreadOrder(static_cast<int>(shots_.size()))) {
      queue_.push_back(shot);
      queued_[static_cast<size_t>(shot)] = 1;
    }
  }
  memory_.clear();
  known_.clear();
  knownWithoutPicture_.clear();
  StartWorkers();
}

void TileLoader::SetEdge(int edge) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (edge <= edge_)
      return;  // the tiles made are scaled down where they are painted
    edge_ = edge;
  }
  // Called after the lock is released, because SetShots takes the same non-recursive mutex.
  SetShots(std::vector<CatalogueShot>(shots_));
}

// Rebuilds the queue with the given shots in front and the rest in their former order: 0, 4, 2, 1,
// 3, 5 with 2 and 3 preferred becomes 2, 3, 0, 4, 1, 5. A tile pushed out of memory is queued
// again.
void TileLoader::Prefer(const std::vector<int>& shots) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    std::deque<int> first;
    for (const int shot : shots) {
      if (shot < 0 || static_cast<size_t>(shot) >= shots_.size())
        continue;
      // Made and still kept, or made with nothing to show: nothing to do.
      if (memory_.contains(shot) || knownWithoutPicture_.count(shot))
        continue;
      if (queued_[static_cast<size_t>(shot)] == 2)
        continue;  // already first
      queued_[static_cast<size_t>(shot)] = 2;
      first.push_back(shot);
    }
    if (first.empty())
      return;
    for (const int shot : queue_)
      if (queued_[static_cast<size_t>(shot)] == 1)
        first.push_back(shot);
    // Left at 2, these shots would be skipped by the next Prefer and fall out of its new queue.
    for (const int shot : first) queued_[static_cast<size_t>(shot)] = 1;
    queue_ = std::move(first);
  }
  StartWorkers();
}

// Null when the tile is not made or was evicted. Looking it up also marks it as recently used, so
// tiles being painted are evicted last.
QImage TileLoader::Tile(int shot) const {
  const QImage* image = memory_.object(shot);
  return image ? *image : QImage();
}

bool TileLoader::Idle() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return queue_.empty() && running_ == 0;
}

void TileLoader::StartWorkers() {
  std::lock_guard<std::mutex> lock(mutex_);
  while (!stopping_ && !queue_.empty() && running_ < pool_.maxThreadCount()) {
    // Counted here rather than in the worker, so the limit holds before any thread has begun.
    // Surplus workers find the queue empty and leave.
    ++running_;
    pool_.start([this] { WorkerLoop(); });
  }
}

bool TileLoader::NextWork(Work& work) {
  std::lock_guard<std::mutex> lock(mutex_);
  while (!stopping_ && !queue_.empty()) {
    const int shot = queue_.front();
    queue_.pop_front();
    if (!queued_[static_cast<size_t>(shot)])
      continue;
    queued_[static_cast<size_t>(shot)] = 0;
    work = {shot, generation_};
    return true;
  }
  return false;
}

void TileLoader::WorkerLoop() {
  Work work{};
  while (NextWork(work)) {
    CatalogueShot shot;
    int edge = 0;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      shot = shots_[static_cast<size_t>(work.shot)];
      edge = edge_;
    }
    const std::string key = TileCache::KeyOf(card_, shot, edge);
    QImage image;
    bool fromCard = false;
    std::uint64_t bytes = 0;
    std::optional<double> movieSeconds;
    if (auto cached = disk_.Load(key)) {
      image = ImageOf(*cached);
    } else {
      TileSource tile =
          make_ ? make_(shot, edge) : MakeShotTile(shot.Paths(), edge, /*allowWhole=*/true);
      fromCard = true;
      bytes = tile.bytesRead;
      movieSeconds = tile.movieSeconds;
      if (tile.picture) {
        disk_.Store(key, *tile.picture);
        image = ImageOf(*tile.picture);
      }
    }
    // Deliver must run on the loader's thread, as it changes the memory cache without the lock.
    QMetaObject::invokeMethod(
        this,
        [this, work, image = std::move(image), fromCard, bytes, movieSeconds] {
          Deliver(work.shot, work.generation, image, fromCard, bytes, movieSeconds);
        },
        Qt::QueuedConnection);
  }
  bool idle = false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    --running_;
    // Each worker posts its tiles before it lowers the count, so allDone arrives after them.
    idle = running_ == 0 && queue_.empty() && !stopping_;
  }
  if (idle)
    QMetaObject::invokeMethod(
        this, [this] { emit allDone(); }, Qt::QueuedConnection);
}

void TileLoader::Deliver(int shot, int generation, QImage image, bool fromCard, std::uint64_t bytes,
                         std::optional<double> movieSeconds) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (generation != generation_)
      return;
  }
  if (fromCard)
    bytesRead_ += bytes;
  ++made_;
  known_.insert(shot);
  if (movieSeconds)
    emit movieLength(shot, *movieSeconds);
  if (image.isNull()) {
    // Remembered so that Prefer does not queue the shot again each time it comes into view.
    knownWithoutPicture_.insert(shot);
    return;
  }
  // A 160 x 120 tile has 76800 bytes and costs 76; the added 1 keeps a tiny image from costing
  // nothing.
  const int cost = static_cast<int>(image.sizeInBytes() / 1024) + 1;
  // The cache owns the image from here on and may delete it at once if it exceeds the budget.
  memory_.insert(shot, new QImage(std::move(image)), cost);
  emit tileReady(shot);
}

}  // namespace lumidrop
