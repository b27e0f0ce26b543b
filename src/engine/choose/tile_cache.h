#pragma once

#include <optional>
#include <string>

#include "base/card_identity.h"
#include "engine/choose/card_catalogue.h"
#include "engine/choose/tile_picture.h"

namespace lumidrop {

// Tiles kept on disk, so that a card seen again shows at once: one small JPEG per shot, under a
// name made from the card, the shot's files (path on the card, size, write time) and the tile's
// edge. A changed file is a new name; nothing is ever read from a name that could be stale.
class TileCache {
 public:
  // folder is made when the first tile is stored; empty: no cache.
  explicit TileCache(std::string folder) : folder_(std::move(folder)) {}

  static std::string KeyOf(const CardIdentity& card, const CatalogueShot& shot, int edge);

  std::optional<TilePicture> Load(const std::string& key) const;
  // Stores the tile through a temporary file; a failure (a full disk) only leaves it uncached.
  void Store(const std::string& key, const TilePicture& picture) const;

 private:
  std::string PathOf(const std::string& key) const;
  std::string folder_;
};

}  // namespace lumidrop
