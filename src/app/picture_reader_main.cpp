// lumidrop-picture-reader: makes the tiles of HEIF and AVIF pictures with libheif for
// Lumidrop's chooser, which starts it and speaks to it over the socket it finds as descriptor
// 3. It runs with limits of its own, so that a hostile file ends only this process, and no
// HEVC or AV1 decoder ever runs in Lumidrop's own.
#include "base/walled_reader.h"
#include "engine/choose/heif_tile_reader.h"

namespace {

// Tiles are made at most this large; the chooser scales them down where they are shown.
constexpr int kTileEdge = 320;

std::string Answer(int fd) {
  lumidrop::AllowCpuSecondsForOneFile();
  const auto tile = lumidrop::ReadHeifTile(fd, kTileEdge);
  if (!tile)
    return {};
  const std::vector<std::uint8_t> jpeg = lumidrop::EncodeTileJpeg(*tile);
  return std::string(jpeg.begin(), jpeg.end());
}

}  // namespace

int main() {
  if (!lumidrop::LimitHelperProcess())
    return 0;
  return lumidrop::ServeWalledRequests(3, Answer, lumidrop::kLargestWalledReply);
}
