/*
 * Keeps finished tiles as JPEG files named by a hash of what they were made from. The key from
 * KeyOf goes to Load and, after a miss, to Store; both find the file through PathOf. Failures are
 * not reported: Load gives nothing and Store simply returns.
 */
#include "engine/choose/tile_cache.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <limits>
#include <memory>

#include "base/file_ops.h"
#include "base/sha256.h"
#include "base/unique_fd.h"
#include "formats/byte_reader.h"

namespace lumidrop {
namespace {

constexpr int kQuality = 85;
constexpr std::uint64_t kMaxCachedBytes = 4u << 20;  // far more than a tile takes

}  // namespace

std::string TileCache::KeyOf(const CardIdentity& card, const CatalogueShot& shot, int edge) {
  Sha256 hash;
  // The newline keeps neighbouring numbers apart: 12 then 3 would otherwise hash like 1 then 23.
  const auto add = [&hash](const std::string& text) {
    hash.Add(text.data(), text.size());
    hash.Add("\n", 1);
  };
  add(card.id);
  add(std::to_string(edge));
  for (const CatalogueFile& file : shot.files) {
    add(CardRelativePath(card, file.path));
    add(std::to_string(file.size));
    add(std::to_string(file.modifiedNs));
  }
  return hash.HexValue();
}

// The first two characters of the key name a subfolder, which spreads the tiles out.
std::string TileCache::PathOf(const std::string& key) const {
  return folder_ + "/" + key.substr(0, 2) + "/" + key + ".jpg";
}

std::optional<TilePicture> TileCache::Load(const std::string& key) const {
  if (folder_.empty() || key.size() < 3)
    return std::nullopt;
  // The checks below use the opened descriptor, so they hold for the very file that is then read;
  // a symbolic link as the last part of the path is refused.
  UniqueFd fd(::open(PathOf(key).c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
  struct stat st;
  if (!fd || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0 ||
      static_cast<std::uint64_t>(st.st_size) > kMaxCachedBytes)
    return std::nullopt;
  const ByteSource file(fd.get(), static_cast<std::uint64_t>(st.st_size));
  const EmbeddedJpeg whole{0, static_cast<std::uint64_t>(st.st_size), 0, 0};
  // No reduced scale reaches an edge this large, so the decoder stays at 1/1, and orientation 1
  // leaves the pixels unturned.
  return DecodeTileJpeg(file, whole, std::numeric_limits<int>::max(), 1);  // at full size
}

void TileCache::Store(const std::string& key, const TilePicture& picture) const {
  if (folder_.empty() || key.size() < 3)
    return;
  const std::vector<std::uint8_t> jpeg = EncodeTileJpeg(picture, kQuality);
  if (jpeg.empty())
    return;
  const std::string path = PathOf(key);
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
  if (ec)
    return;
  const std::error_code written = WriteThroughTemporary(
      path, /*replace=*/true, [&](int fd) { return WriteAll(fd, jpeg.data(), jpeg.size()); });
  (void)written;  // an uncached tile is made again next time
}

}  // namespace lumidrop
