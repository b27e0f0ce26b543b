#pragma once

#include <QObject>
#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "base/card_identity.h"
#include "engine/choose/card_catalogue.h"

namespace lumidrop {

// Reads a card's catalogue for the chooser on a thread of its own, so that a slow card (or a
// camera's FUSE folder) never holds the window: first the listing (names and file status
// alone), then each shot's naming time and its marks in the ledger of imports, in batches.
// The callbacks run on the window's thread; none runs once the reader is gone.
class CatalogueReader : public QObject {
  Q_OBJECT
 public:
  using Named = std::vector<std::pair<int, CatalogueShot>>;

  // ledgerPath: the ledger of imports, read only where it exists already (empty: none).
  CatalogueReader(std::string source, CatalogueRules rules, CardIdentity card,
                  std::string ledgerPath, QObject* parent = nullptr);
  ~CatalogueReader() override;

  std::function<void(std::vector<CatalogueShot>)> onListed;
  std::function<void(Named)> onNamed;
  std::function<void()> onDone;

  // Shots that come from elsewhere (a camera's listing): taken as they are, neither named
  // from their files nor looked up in the ledger.
  void SetLister(std::function<std::vector<CatalogueShot>()> list) { list_ = std::move(list); }

  void Start();

 private:
  void Read();
  void NameAndLookUp(std::vector<CatalogueShot> shots);
  // Runs call on the window's thread (never once the reader is gone).
  void Post(std::function<void()> call);

  std::string source_;
  CatalogueRules rules_;
  CardIdentity card_;
  std::string ledgerPath_;
  std::function<std::vector<CatalogueShot>()> list_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

}  // namespace lumidrop
