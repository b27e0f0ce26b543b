#include "turn/jpeg_trailer.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "formats/jpeg_segments.h"
#include "formats/mpf_index.h"

namespace lumidrop {
namespace {

// A stretch of the bytes after the main picture: one of the index's pictures, or bytes of
// their own.
struct Piece {
  size_t start = 0;
  size_t end = 0;
  std::optional<size_t> entry;  // the index entry of a picture
};

// Where the main picture's EXIF block starts its TIFF structure (what a maker note's offsets
// count from); nothing without one.
std::optional<size_t> ExifTiffStart(std::span<const unsigned char> jpeg) {
  const auto blocks = FindExifBlocks(ByteSource(jpeg), true);
  if (blocks.empty())
    return std::nullopt;
  return static_cast<size_t>(blocks.front().tiffStart);
}

// Whether the XMP of the main picture lists the items that follow it with their lengths (a
// container directory, as Ultra HDR gain maps are described).
bool HasItemDirectory(std::span<const unsigned char> jpeg, size_t mainEnd) {
  constexpr std::string_view kContainer = "http://ns.google.com/photos/1.0/container/";
  const auto main = jpeg.first(mainEnd);
  return std::search(main.begin(), main.end(), kContainer.begin(), kContainer.end()) != main.end();
}

// The pieces from mainEnd to the end of source in their order; nothing when the index points
// outside that stretch or its pictures overlap.
std::optional<std::vector<Piece>> PiecesAfter(std::span<const unsigned char> source, size_t mainEnd,
                                              const std::optional<MpfIndex>& index) {
  std::vector<Piece> pictures;
  if (index) {
    for (size_t i = 1; i < index->entries.size(); ++i) {
      const MpfIndex::Entry& entry = index->entries[i];
      if (entry.size == 0)
        continue;  // an entry without a picture
      const std::uint64_t start = index->StartOf(entry);
      if (start < mainEnd || start > source.size() || source.size() - start < entry.size)
        return std::nullopt;
      pictures.push_back(
          Piece{static_cast<size_t>(start), static_cast<size_t>(start) + entry.size, i});
    }
  }
  std::sort(pictures.begin(), pictures.end(),
            [](const Piece& a, const Piece& b) { return a.start < b.start; });
  std::vector<Piece> pieces;
  size_t at = mainEnd;
  for (const Piece& picture : pictures) {
    if (picture.start < at)
      return std::nullopt;  // overlapping pictures
    if (picture.start > at)
      pieces.push_back(Piece{at, picture.start, std::nullopt});
    pieces.push_back(picture);
    at = picture.end;
  }
  if (at < source.size())
    pieces.push_back(Piece{at, source.size(), std::nullopt});
  return pieces;
}

// Bytes that are nothing but zeros.
bool IsPadding(std::span<const unsigned char> bytes) {
  return std::all_of(bytes.begin(), bytes.end(), [](unsigned char c) { return c == 0; });
}

}  // namespace

TrailerOutcome CarryTrailer(std::span<const unsigned char> source, size_t mainEnd,
                            std::vector<unsigned char>& turned, const TurnStoredPicture& turn) {
  if (mainEnd >= source.size())
    return TrailerOutcome::kCarried;
  const auto sourceIndex = ReadMpfIndex(source.first(mainEnd));
  const auto turnedIndex = ReadMpfIndex(turned);
  if (sourceIndex.has_value() != turnedIndex.has_value() ||
      (sourceIndex && sourceIndex->entries.size() != turnedIndex->entries.size()))
    return TrailerOutcome::kCannot;
  const auto pieces = PiecesAfter(source, mainEnd, sourceIndex);
  if (!pieces || HasItemDirectory(source, mainEnd))
    return TrailerOutcome::kCannot;
  const bool ownBytes = std::any_of(pieces->begin(), pieces->end(), [&](const Piece& piece) {
    return !piece.entry && !IsPadding(source.subspan(piece.start, piece.end - piece.start));
  });
  // A maker note counts its offsets from the EXIF block's TIFF header: bytes of their own
  // keep their meaning only where that header keeps its place too.
  if (ownBytes && ExifTiffStart(source.first(mainEnd)) != ExifTiffStart(turned))
    return TrailerOutcome::kCannot;

  const size_t mainSize = turned.size();
  for (const Piece& piece : *pieces) {
    const auto bytes = source.subspan(piece.start, piece.end - piece.start);
    if (!piece.entry) {
      // Zeros (padding a camera or an earlier turn left) are no data anything points to: they
      // follow wherever they come. Anything else keeps its offset.
      if (!IsPadding(bytes) && turned.size() > piece.start)
        return TrailerOutcome::kNoRoom;
      if (!IsPadding(bytes))
        turned.resize(piece.start, 0);
      turned.insert(turned.end(), bytes.begin(), bytes.end());
      continue;
    }
    std::vector<unsigned char> picture;
    if (bytes.size() >= 2 && bytes[0] == 0xFF && bytes[1] == 0xD8) {
      auto turnedPicture = turn(bytes);
      if (!turnedPicture)
        return TrailerOutcome::kCannot;
      picture = std::move(*turnedPicture);
    } else {
      picture.assign(bytes.begin(), bytes.end());  // no JPEG: kept as it is
    }
    const std::uint64_t offset = turned.size() - turnedIndex->headerAt;
    if (offset > UINT32_MAX || picture.size() > UINT32_MAX)
      return TrailerOutcome::kCannot;
    WriteMpfEntry(turned, *turnedIndex, *piece.entry, static_cast<std::uint32_t>(picture.size()),
                  static_cast<std::uint32_t>(offset));
    turned.insert(turned.end(), picture.begin(), picture.end());
  }
  if (turnedIndex && !turnedIndex->entries.empty())
    WriteMpfEntry(turned, *turnedIndex, 0, static_cast<std::uint32_t>(mainSize), 0);
  return TrailerOutcome::kCarried;
}

}  // namespace lumidrop
