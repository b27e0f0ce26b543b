/*
 * Finds a small picture for a shot among its files and turns it into upright RGB pixels.
 * MakeShotTile opens the files, ranks them and returns the first picture that decodes. Previews in
 * JPEG and RAW files go straight to DecodeTileJpeg; a HEIF file goes by descriptor to a helper
 * process, whose JPEG reply passes through the same decoder. Rows are packed at three bytes a
 * pixel throughout, and the index arithmetic and the zero pitch given to TurboJPEG rely on that.
 */
#include "engine/choose/tile_picture.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <turbojpeg.h>

#include <algorithm>
#include <chrono>
#include <limits>
#include <memory>

#include "base/unique_fd.h"
#include "base/walled_reader.h"
#include "formats/jpeg_segments.h"
#include "metadata/capture_facts.h"
#include "metadata/movie_facts.h"

namespace lumidrop {
namespace {

// No tile needs more: a picture scaled to this many pixels or more is refused, as is one whose
// scans pass over too many blocks (crafted to take minutes of CPU) or a preview this long.
constexpr std::uint64_t kMaxTilePixels = 4096ull * 4096ull;
// A JPEG block covers 8 x 8 samples, hence the 64: 200,000,000 / 64 is 3,125,000 blocks, and 40
// passes over them make 125,000,000 visits.
constexpr std::uint64_t kMaxTileBlockVisits = 40 * (std::uint64_t{200'000'000} / 64);
constexpr std::uint64_t kMaxJpegBytes = std::uint64_t{64} << 20;
// A HEIF thumbnail takes the helper milliseconds; a whole picture without one, under a second.
constexpr std::chrono::milliseconds kHeifWatchdog{8000};

struct TjCloser {
  void operator()(void* handle) const { tjDestroy(handle); }
};

// The order in which a shot's files are asked for a picture: JPEGs (a THM too), then RAWs.
int PictureRank(FileKind kind) {
  // MakeShotTile also chooses its route by this number: 0 may be decoded whole, 2 goes to the
  // helper, and a negative rank drops the file as a picture source.
  switch (kind) {
    case FileKind::kJpeg:
      return 0;
    case FileKind::kTiff:
    case FileKind::kCr3:
    case FileKind::kRaf:
      return 1;
    case FileKind::kHeif:
      return 2;
    default:
      return -1;
  }
}

// Judges by the first 256 bytes, or the whole of a shorter file, and by the size, not by the name.
// A failed read gives kUnknown, which PictureRank turns away.
FileKind KindOf(const ByteSource& file) {
  std::vector<std::uint8_t> head(static_cast<size_t>(std::min<std::uint64_t>(file.size(), 256)));
  if (!file.Read(0, head.data(), head.size()))
    return FileKind::kUnknown;
  return KindOfFile(head, file.size());
}

}  // namespace

std::vector<std::uint8_t> EncodeTileJpeg(const TilePicture& picture, int quality) {
  if (picture.rgb.empty())
    return {};
  std::unique_ptr<void, TjCloser> handle(tjInitCompress());
  if (!handle)
    return {};
  unsigned char* jpeg = nullptr;
  unsigned long size = 0;
  const int failed = tjCompress2(handle.get(), picture.rgb.data(), picture.width, 0, picture.height,
                                 TJPF_RGB, &jpeg, &size, TJSAMP_420, quality, 0);
  // TurboJPEG allocates the buffer because jpeg starts as null, so tjFree must release it. It is
  // owned before the result is checked, so the failure return frees it too.
  const std::unique_ptr<unsigned char, void (*)(unsigned char*)> owned(jpeg, tjFree);
  if (failed != 0 || !jpeg)
    return {};
  return std::vector<std::uint8_t>(jpeg, jpeg + size);
}

TilePicture ScaledDown(const TilePicture& picture, int edge) {
  const int longEdge = std::max(picture.width, picture.height);
  if (longEdge <= edge || picture.rgb.empty())
    return picture;
  TilePicture scaled;
  // With edge 512, 6000 x 4000 becomes 512 x 341. The lower bound of 1 is for very thin pictures:
  // 3000 x 2 would otherwise get height 0.
  scaled.width = std::max(1, picture.width * edge / longEdge);
  scaled.height = std::max(1, picture.height * edge / longEdge);
  scaled.rgb.resize(static_cast<size_t>(scaled.width) * scaled.height * 3);
  // Each pixel the average of the block of pixels it stands for.
  for (int y = 0; y < scaled.height; ++y) {
    // Each block ends where the next begins, so no source row is skipped or counted twice: 10 rows
    // scaled to 4 give 0-2, 2-5, 5-7 and 7-10, ends excluded. The max below keeps a block from
    // being empty, which would make count zero.
    const int y0 = y * picture.height / scaled.height;
    const int y1 = std::max(y0 + 1, (y + 1) * picture.height / scaled.height);
    for (int x = 0; x < scaled.width; ++x) {
      const int x0 = x * picture.width / scaled.width;
      const int x1 = std::max(x0 + 1, (x + 1) * picture.width / scaled.width);
      unsigned sum[3] = {0, 0, 0};
      for (int sy = y0; sy < y1; ++sy)
        for (int sx = x0; sx < x1; ++sx)
          for (int c = 0; c < 3; ++c)
            sum[c] += picture.rgb[(static_cast<size_t>(sy) * picture.width + sx) * 3 + c];
      const unsigned count = static_cast<unsigned>((y1 - y0) * (x1 - x0));
      for (int c = 0; c < 3; ++c)
        scaled.rgb[(static_cast<size_t>(y) * scaled.width + x) * 3 + c] =
            static_cast<std::uint8_t>(sum[c] / count);
    }
  }
  return scaled;
}

// The reader is static: made on the first call and shared by the later ones for the life of the
// process.
std::optional<TilePicture> AskHeifTile(int fd) {
#ifdef LUMIDROP_PICTURE_READER_BUILT
  static WalledReader reader(
      FindHelperProgram("lumidrop-picture-reader", LUMIDROP_PICTURE_READER_BUILT), kHeifWatchdog,
      kLargestWalledReply);
#else
  static WalledReader reader(FindHelperProgram("lumidrop-picture-reader", {}), kHeifWatchdog,
                             kLargestWalledReply);
#endif
  const auto reply = reader.Ask(fd);
  // The start and end markers of a JPEG alone take four bytes, so a shorter reply cannot be one.
  if (!reply || reply->size() < 4)
    return std::nullopt;
  const ByteSource bytes(std::span<const std::uint8_t>(
      reinterpret_cast<const std::uint8_t*>(reply->data()), reply->size()));
  // The helper has already turned the picture, so orientation 1 is passed; turning it again here
  // would show it wrongly.
  return DecodeTileJpeg(bytes, EmbeddedJpeg{0, reply->size(), 0, 0},
                        std::numeric_limits<int>::max(), 1);
}

// Takes the picture by value, so a caller can move it in and one that needs no turn comes back
// without its pixels being copied.
TilePicture TurnedUpright(TilePicture picture, std::uint16_t orientation) {
  if (orientation < 2 || orientation > 8 || picture.rgb.empty())
    return picture;
  const int w = picture.width, h = picture.height;
  const bool swaps = orientation >= 5;
  TilePicture turned;
  turned.width = swaps ? h : w;
  turned.height = swaps ? w : h;
  turned.rgb.resize(picture.rgb.size());
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      // Where the stored pixel (x, y) is shown.
      int tx = x, ty = y;
      // For a stored 4 x 3 picture with orientation 6, a quarter turn clockwise, pixel (0, 0) goes
      // to (2, 0), the top right corner of the 3 x 4 result.
      switch (orientation) {
        case 2:
          tx = w - 1 - x;
          break;
        case 3:
          tx = w - 1 - x;
          ty = h - 1 - y;
          break;
        case 4:
          ty = h - 1 - y;
          break;
        case 5:
          tx = y;
          ty = x;
          break;
        case 6:
          tx = h - 1 - y;
          ty = x;
          break;
        case 7:
          tx = h - 1 - y;
          ty = w - 1 - x;
          break;
        case 8:
          tx = y;
          ty = w - 1 - x;
          break;
      }
      const size_t from = (static_cast<size_t>(y) * w + x) * 3;
      // The target row length is turned.width, not w: the two differ when the sides are swapped.
      const size_t to = (static_cast<size_t>(ty) * turned.width + tx) * 3;
      std::copy_n(picture.rgb.begin() + from, 3, turned.rgb.begin() + to);
    }
  }
  return turned;
}

std::optional<TilePicture> DecodeTileJpeg(const ByteSource& file, const EmbeddedJpeg& jpeg,
                                          int edge, std::uint16_t orientation) {
  if (jpeg.length == 0 || jpeg.length > kMaxJpegBytes)
    return std::nullopt;
  std::vector<unsigned char> bytes(static_cast<size_t>(jpeg.length));
  if (!file.Read(jpeg.offset, bytes.data(), bytes.size()))
    return std::nullopt;
  // A progressive JPEG can go over the same blocks in many scans, so a modest pixel count does not
  // promise a short decode. This has to be checked before decoding starts.
  if (const auto cost = ReadJpegScanCost(bytes); cost && cost->blockVisits > kMaxTileBlockVisits)
    return std::nullopt;
  std::unique_ptr<void, TjCloser> handle(tjInitDecompress());
  if (!handle)
    return std::nullopt;
  int width = 0, height = 0, subsampling = 0, colorspace = 0;
  if (tjDecompressHeader3(handle.get(), bytes.data(), bytes.size(), &width, &height, &subsampling,
                          &colorspace) != 0 ||
      width <= 0 || height <= 0)
    return std::nullopt;
  // The smallest scale (libjpeg's own: n/8) whose long edge still reaches edge.
  int count = 0;
  const tjscalingfactor* factors = tjGetScalingFactors(&count);
  // Full size is the fallback when no scale reaches edge. For edge 512, a long edge of 4000 gives
  // 500 at 1/8, which is too small, so 1/4 with 1000 is chosen; a long edge of 6000 gives 750 at
  // 1/8, which is enough.
  tjscalingfactor chosen{1, 1};
  const int longEdge = std::max(width, height);
  for (int i = 0; i < count; ++i) {
    const tjscalingfactor f = factors[i];
    if (f.num > f.denom || TJSCALED(longEdge, f) < edge)
      continue;
    if (TJSCALED(longEdge, f) < TJSCALED(longEdge, chosen))
      chosen = f;
  }
  TilePicture picture;
  picture.width = TJSCALED(width, chosen);
  picture.height = TJSCALED(height, chosen);
  // The limit applies to the scaled size: 16000 x 12000 is accepted at 1/8, as 2000 x 1500, but
  // refused at 1/1.
  if (static_cast<std::uint64_t>(picture.width) * picture.height > kMaxTilePixels)
    return std::nullopt;
  picture.rgb.resize(static_cast<size_t>(picture.width) * picture.height * 3);
  // TurboJPEG derives the scale from the width and height passed here, so they must be the
  // TJSCALED values of the chosen factor.
  if (tjDecompress2(handle.get(), bytes.data(), bytes.size(), picture.rgb.data(), picture.width, 0,
                    picture.height, TJPF_RGB, TJFLAG_FASTDCT) != 0 &&
      tjGetErrorCode(handle.get()) == TJERR_FATAL)
    return std::nullopt;  // a warning (a picture cut short) still shows what was there
  return TurnedUpright(std::move(picture), orientation);
}

TileSource MakeShotTile(const std::vector<std::string>& paths, int edge, bool allowWhole) {
  // Each file is opened once: looked at for its kind, then, in rank order, for its picture.
  struct Candidate {
    int rank;
    std::string path;
    // Stays open from the first look to the decoding, so both see the same file even if the path
    // is replaced meanwhile.
    UniqueFd fd;
    std::uint64_t size;
  };
  std::vector<Candidate> candidates;
  TileSource tile;
  for (const std::string& path : paths) {
    // Without O_NONBLOCK, opening a named pipe would wait for a writer; here it opens and the
    // S_ISREG test drops it.
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
    struct stat st;
    if (!fd || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode))
      continue;
    const ByteSource file(fd.get(), static_cast<std::uint64_t>(st.st_size));
    const FileKind kind = KindOf(file);
    // Later movies are looked at only until one has given its length. A picture found further down
    // still changes the kind to kPicture, and the length stays set.
    if (IsMovieKind(kind) && !tile.movieSeconds) {
      tile.kind = TileSource::Kind::kMovie;
      if (kind == FileKind::kIsoMovie)
        tile.movieSeconds = ReadIsoMovieSeconds(file);
    }
    if (const int rank = PictureRank(kind); rank >= 0)
      candidates.push_back({rank, path, std::move(fd), static_cast<std::uint64_t>(st.st_size)});
  }
  // The sort is stable, so files of equal rank are tried in the order of paths.
  std::stable_sort(candidates.begin(), candidates.end(),
                   [](const Candidate& a, const Candidate& b) { return a.rank < b.rank; });
  for (const Candidate& candidate : candidates) {
    const ByteSource file(candidate.fd.get(), candidate.size);
    if (candidate.rank == 2) {
      if (auto picture = AskHeifTile(candidate.fd.get())) {
        tile.kind = TileSource::Kind::kPicture;
        // The helper is not told the edge, so its reply is scaled here. An edge below 1 counts as
        // 1, which keeps the scaled sizes valid.
        tile.picture = ScaledDown(*picture, std::max(edge, 1));
        tile.from = candidate.path;
        return tile;
      }
      continue;
    }
    const EmbeddedPreviews previews = FindEmbeddedPreviews(file);
    // Only a JPEG may be taken whole; a RAW is limited to its previews whatever allowWhole says.
    const auto best = previews.Best(edge, allowWhole && candidate.rank == 0);
    if (!best)
      continue;
    // When the chosen preview does not decode, the next file is tried, not another preview of this
    // one.
    if (auto picture = DecodeTileJpeg(file, *best, edge, previews.orientation)) {
      tile.kind = TileSource::Kind::kPicture;
      tile.picture = std::move(picture);
      tile.from = candidate.path;
      tile.bytesRead = best->length;
      return tile;
    }
  }
  // No file gave a picture: the kind is kMovie if a movie was seen, else still kNone.
  return tile;
}

}  // namespace lumidrop
