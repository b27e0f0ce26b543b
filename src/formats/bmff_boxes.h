#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "formats/byte_reader.h"

namespace lumidrop {

// One box of an ISO base media file (QuickTime and MP4 movies, HEIF and AVIF pictures, CR3):
// offsets in its source.
struct Box {
  std::uint64_t start = 0;    // the box's first byte
  std::uint64_t content = 0;  // after its header (size, type, and a large size)
  std::uint64_t end = 0;
  std::string type;
};

// How many boxes one walk of a file may visit over all its levels, however they nest: a file
// of thousands of boxes within boxes costs no more than this, and no level is read by
// recursion.
inline constexpr int kMaxBoxesPerWalk = 4096;

// The uuid of Canon's box in a CR3's movie box that holds its metadata and thumbnail.
inline constexpr std::string_view kCanonCr3Uuid(
    "\x85\xc0\xb6\x87\x82\x0f\x11\xe0\x81\x11\xf4\xce\x46\x2b\x6a\x48", 16);

// A walk's budget of boxes, shared by every level it reads.
struct BoxBudget {
  int left = kMaxBoxesPerWalk;
};

// Calls visit for each box between from and to of source; stops at damage (a size that is no
// size or passes to), when the budget is spent, or when visit returns true.
void ForEachBox(const ByteSource& source, std::uint64_t from, std::uint64_t to, BoxBudget& budget,
                const std::function<bool(const Box&)>& visit);

// The first child of type among the boxes from parent.content + skip to parent.end (skip is 4
// for a full box's version and flags).
std::optional<Box> FindChildBox(const ByteSource& source, const Box& parent, std::uint64_t skip,
                                std::string_view type, BoxBudget& budget);

// The first top-level box of type.
std::optional<Box> FindTopBox(const ByteSource& source, std::string_view type, BoxBudget& budget);

// Whether the first box of these bytes is one a QuickTime movie may begin with (a movie from
// before the file type box, or one whose writer left it out). fileSize: the size of the whole
// file where source is only its head (a first box, the picture data, may reach far past it).
bool StartsWithQuickTimeBox(const ByteSource& source, std::uint64_t fileSize = 0);

}  // namespace lumidrop
