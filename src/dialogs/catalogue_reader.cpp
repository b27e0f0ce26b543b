#include "dialogs/catalogue_reader.h"

#include <sys/stat.h>

#include <QMetaObject>
#include <chrono>

#include "engine/run/stills_zones.h"
#include "engine/verify/import_ledger.h"

namespace lumidrop {
namespace {

constexpr size_t kBatchShots = 64;
constexpr auto kBatchTime = std::chrono::milliseconds(250);

}  // namespace

CatalogueReader::CatalogueReader(std::string source, CatalogueRules rules, CardIdentity card,
                                 std::string ledgerPath, QObject* parent)
    : QObject(parent),
      source_(std::move(source)),
      rules_(std::move(rules)),
      card_(std::move(card)),
      ledgerPath_(std::move(ledgerPath)) {}

CatalogueReader::~CatalogueReader() {
  stop_ = true;
  if (thread_.joinable())
    thread_.join();
}

void CatalogueReader::Start() {
  if (!thread_.joinable())
    thread_ = std::thread([this] { Read(); });
}

void CatalogueReader::Post(std::function<void()> call) {
  QMetaObject::invokeMethod(this, std::move(call), Qt::QueuedConnection);
}

void CatalogueReader::Read() {
  std::vector<CatalogueShot> shots = list_ ? list_() : ListCardShots(source_, rules_);
  if (stop_)
    return;
  Post([this, shots] {
    if (onListed)
      onListed(shots);
  });
  // A card's shots are named from their files and looked up in the ledger; shots from
  // elsewhere come as they are.
  if (!list_)
    NameAndLookUp(std::move(shots));
  if (!stop_)
    Post([this] {
      if (onDone)
        onDone();
    });
}

void CatalogueReader::NameAndLookUp(std::vector<CatalogueShot> shots) {
  // The ledger is only read: a card never imported needs no ledger made for it.
  std::unique_ptr<ImportLedger> ledger;
  struct stat st;
  if (!ledgerPath_.empty() && ::stat(ledgerPath_.c_str(), &st) == 0) {
    std::string problem;
    ledger = ImportLedger::Open(ledgerPath_, problem);
  }
  StillsZones zones(source_, rules_.exts, rules_.saveDir);
  Named batch;
  auto sent = std::chrono::steady_clock::now();
  const auto send = [this, &batch, &sent] {
    if (batch.empty())
      return;
    Post([this, named = std::move(batch)] {
      if (onNamed)
        onNamed(named);
    });
    batch.clear();
    sent = std::chrono::steady_clock::now();
  };
  for (size_t i = 0; i < shots.size() && !stop_; ++i) {
    CatalogueShot& shot = shots[i];
    NameShot(shot, rules_, &zones);
    if (ledger)
      LookUpShot(shot, *ledger, card_);
    else
      shot.state = LedgerState::kNew;
    batch.emplace_back(static_cast<int>(i), shot);
    // The first batch soon (the first screen's times); the rest by time, so that a large card
    // costs the window a few updates.
    const auto waited = std::chrono::steady_clock::now() - sent;
    if ((i < kBatchShots && batch.size() >= kBatchShots) || waited > kBatchTime)
      send();
  }
  send();
}

}  // namespace lumidrop
