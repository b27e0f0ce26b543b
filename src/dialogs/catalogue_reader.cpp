#include "dialogs/catalogue_reader.h"

#include <sys/stat.h>

#include <QMetaObject>
#include <chrono>

#include "engine/run/stills_zones.h"
#include "engine/verify/import_ledger.h"

namespace lumidrop {
namespace {

constexpr size_t kBatchShots = 64;
constexpr auto kBatchTime = std::chrono::milliseconds(150);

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

void CatalogueReader::Read() {
  std::vector<CatalogueShot> shots = list_ ? list_() : ListCardShots(source_, rules_);
  if (stop_)
    return;
  QMetaObject::invokeMethod(
      this,
      [this, shots] {
        if (onListed)
          onListed(shots);
      },
      Qt::QueuedConnection);
  if (list_) {
    QMetaObject::invokeMethod(
        this,
        [this] {
          if (onDone)
            onDone();
        },
        Qt::QueuedConnection);
    return;
  }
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
    QMetaObject::invokeMethod(
        this,
        [this, named = std::move(batch)] {
          if (onNamed)
            onNamed(named);
        },
        Qt::QueuedConnection);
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
    if (batch.size() >= kBatchShots || std::chrono::steady_clock::now() - sent > kBatchTime)
      send();
  }
  send();
  if (!stop_)
    QMetaObject::invokeMethod(
        this,
        [this] {
          if (onDone)
            onDone();
        },
        Qt::QueuedConnection);
}

}  // namespace lumidrop
