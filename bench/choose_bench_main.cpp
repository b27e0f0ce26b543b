// The chooser on a card, timed as a user meets it: the window opened on the card, then again
// once the card comes back.
//   lumidrop-bench-choose CARD [opens=2] [--cold]
// Each open prints the time to the tiles with their day headers, to the first screen of
// thumbnails and to the whole card, and what was read from the card's block device (read-ahead
// included). While thumbnails are made, keys and wheel turns go to the grid every
// 25 ms; the bench prints how long the slowest waited and was handled, painting included. At
// the end: the process's peak memory. --cold empties the page cache before each open (root).
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QTimer>
#include <QWheelEvent>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "dialogs/choose_files_window.h"
#include "dialogs/shot_grid_view.h"
#include "dialogs/shot_list_model.h"
#include "dialogs/tile_loader.h"

namespace {

using lumidrop::ChooseFilesWindow;

// What has been read from the card's block device so far (read-ahead included), from its
// counters in sysfs: the card's own reads, not this program's libraries.
long long CardBytesRead(const std::string& card) {
  struct stat st {};
  if (::stat(card.c_str(), &st) != 0)
    return 0;
  std::ifstream stat("/sys/dev/block/" + std::to_string(major(st.st_dev)) + ":" +
                     std::to_string(minor(st.st_dev)) + "/stat");
  long long readsDone = 0, readsMerged = 0, sectorsRead = 0;
  stat >> readsDone >> readsMerged >> sectorsRead;
  return sectorsRead * 512;
}

bool DropPageCache() {
  ::sync();
  std::ofstream drop("/proc/sys/vm/drop_caches");
  drop << "3\n";
  drop.flush();
  return static_cast<bool>(drop);
}

struct OpenTimes {
  double tiles = -1, firstScreen = -1, whole = -1;
  int firstScreenTiles = 0;
  int shots = 0;
  long long bytesRead = 0;
  std::uint64_t tileBytes = 0;
};

// Sends the grid a key or a wheel turn every 25 ms and keeps how long each waited for the event
// loop and took to handle and paint.
class Prodder {
 public:
  explicit Prodder(ChooseFilesWindow& window) : window_(window) {
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer_, &QTimer::timeout, [this] { Prod(); });
  }
  void Start() {
    clock_.start();
    due_ = 25;
    timer_.start(25);
  }
  void Stop() { timer_.stop(); }
  std::vector<double>& Answers() { return answers_; }

 private:
  void Prod() {
    const double waited = std::max<qint64>(0, clock_.elapsed() - due_);
    QElapsedTimer handling;
    handling.start();
    lumidrop::ShotGridView* grid = window_.Grid();
    static const int kKeys[] = {
        Qt::Key_PageDown, Qt::Key_Down, Qt::Key_Right, 0, Qt::Key_Up, Qt::Key_Left, 0,
        Qt::Key_Down};
    const int key = kKeys[step_++ % (sizeof kKeys / sizeof *kKeys)];
    if (key == 0) {
      const QPointF at(grid->viewport()->width() / 2.0, grid->viewport()->height() / 2.0);
      QWheelEvent wheel(at, grid->viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120),
                        Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
      QApplication::sendEvent(grid->viewport(), &wheel);
    } else {
      const bool atEnd = grid->currentIndex().row() >= grid->model()->rowCount() - 2;
      QKeyEvent press(QEvent::KeyPress, atEnd ? Qt::Key_Home : key, Qt::NoModifier);
      QApplication::sendEvent(grid, &press);
    }
    grid->viewport()->repaint();
    answers_.push_back(waited + handling.nsecsElapsed() / 1e6);
    due_ = clock_.elapsed() + 25;
    timer_.start(25);
  }

  ChooseFilesWindow& window_;
  QTimer timer_;
  QElapsedTimer clock_;
  qint64 due_ = 0;
  int step_ = 0;
  std::vector<double> answers_;
};

// Opens the chooser on the card and waits until every tile is made.
OpenTimes OpenOnce(const std::string& card, std::vector<double>& answers) {
  OpenTimes times;
  const long long readBefore = CardBytesRead(card);
  QElapsedTimer clock;
  clock.start();
  auto window = std::make_unique<ChooseFilesWindow>(card, lumidrop::CatalogueRules{});
  ChooseFilesWindow& w = *window;
  w.resize(1344, 756);  // as it opens on a 1920 x 1080 screen
  Prodder prodder(w);
  QEventLoop loop;
  const auto seconds = [&clock] { return clock.nsecsElapsed() / 1e9; };
  const auto checkFirstScreen = [&] {
    if (times.tiles < 0 || times.firstScreen >= 0)
      return;
    const std::vector<int> visible = w.Grid()->VisibleShots();
    if (visible.empty())
      return;
    for (const int shot : visible)
      if (w.Tiles()->Tile(shot).isNull())
        return;
    times.firstScreen = seconds();
    times.firstScreenTiles = static_cast<int>(visible.size());
    prodder.Start();
  };
  const auto checkWhole = [&] {
    if (times.whole >= 0 || !w.CatalogueRead() || times.firstScreen < 0 || !w.Tiles()->Idle() ||
        w.Tiles()->TilesMade() < w.Model()->ShotCount())
      return;
    times.whole = seconds();
    loop.quit();
  };
  QObject::connect(&w, &ChooseFilesWindow::catalogueListed, [&] {
    times.tiles = seconds();
    QTimer::singleShot(0, &w, checkFirstScreen);  // once the grid has laid the tiles out
  });
  QObject::connect(&w, &ChooseFilesWindow::catalogueRead, checkWhole);
  QObject::connect(w.Tiles(), &lumidrop::TileLoader::tileReady, [&] {
    checkFirstScreen();
    checkWhole();
  });
  QObject::connect(w.Tiles(), &lumidrop::TileLoader::allDone, checkWhole);
  w.show();
  loop.exec();
  prodder.Stop();
  times.shots = w.Model()->ShotCount();
  times.tileBytes = w.Tiles()->BytesRead();
  times.bytesRead = CardBytesRead(card) - readBefore;
  answers.insert(answers.end(), prodder.Answers().begin(), prodder.Answers().end());
  window.reset();
  return times;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s CARD [opens=2] [--cold]\n", argv[0]);
    return 2;
  }
  const std::string card = argv[1];
  int opens = 2;
  bool cold = false;
  for (int i = 2; i < argc; ++i) {
    if (std::string(argv[i]) == "--cold")
      cold = true;
    else
      opens = std::max(1, std::atoi(argv[i]));
  }
  QApplication app(argc, argv);
  std::vector<double> answers;
  for (int open = 1; open <= opens; ++open) {
    if (cold && !DropPageCache()) {
      std::fprintf(stderr, "cannot drop the page cache (root needed)\n");
      return 1;
    }
    const OpenTimes t = OpenOnce(card, answers);
    std::printf(
        "open %d%s: tiles with day headers %.2f s, first screen (%d thumbnails) %.2f s, whole "
        "card (%d shots) %.2f s; read %.1f MB, %.0f KB a shot (%.1f KB a shot of it taken by "
        "the tiles' own pictures)\n",
        open, open == 1 ? "" : " (the same card again)", t.tiles, t.firstScreenTiles, t.firstScreen,
        t.shots, t.whole, t.bytesRead / 1e6, t.shots ? t.bytesRead / 1e3 / t.shots : 0.0,
        t.shots ? t.tileBytes / 1e3 / t.shots : 0.0);
    std::fflush(stdout);
  }
  std::sort(answers.begin(), answers.end());
  if (!answers.empty())
    std::printf(
        "%zu keys and wheel turns while thumbnails were made: median %.1f ms, 99th percentile "
        "%.1f ms, slowest %.1f ms (waiting for the event loop, handling and painting)\n",
        answers.size(), answers[answers.size() / 2],
        answers[std::min(answers.size() - 1, answers.size() * 99 / 100)], answers.back());
  struct rusage usage {};
  ::getrusage(RUSAGE_SELF, &usage);
  std::printf("peak memory: %ld KiB\n", usage.ru_maxrss);
  return 0;
}
