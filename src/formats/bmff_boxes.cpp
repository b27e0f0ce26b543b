/*
 * Walks the boxes of a byte range one level at a time and finds a box by its type. FindTopBox
 * passes the whole source as the parent to FindChildBox, which runs ForEachBox until the type
 * matches. A caller goes deeper by passing a found box as the next parent with the same budget, so
 * one count limits all levels.
 */
#include "formats/bmff_boxes.h"

#include <algorithm>

namespace lumidrop {

void ForEachBox(const ByteSource& source, std::uint64_t from, std::uint64_t to, BoxBudget& budget,
                const std::function<bool(const Box&)>& visit) {
  const ByteReader bytes(source, ByteOrder::kBig);
  std::uint64_t at = from;
  // Testing to >= 8 first keeps the unsigned to - 8 from wrapping. With to = 20, a header at 12 is
  // still read and one at 13 ends the walk.
  while (to >= 8 && at <= to - 8 && budget.left > 0) {
    --budget.left;
    const std::uint32_t size32 = bytes.U32(at);
    Box box{at, at + 8, 0, bytes.Text(at + 4, 4)};
    if (!bytes.ok())
      return;
    if (size32 == 1) {
      const std::uint64_t large = bytes.U64(at + 8);
      if (!bytes.ok() || large < 16)
        return;
      box.content = at + 16;
      // Comparing with to - at avoids an overflow of at + large. A valid end is never 0, so 0 can
      // mark a size that passes to.
      box.end = large > to - at ? 0 : at + large;
    } else if (size32 == 0) {
      box.end = to;  // to the end of what holds it
    } else {
      if (size32 < 8)
        return;
      box.end = size32 > to - at ? 0 : at + size32;
    }
    if (box.end == 0)
      return;
    if (visit(box))
      return;
    at = box.end;
  }
}

std::optional<Box> FindChildBox(const ByteSource& source, const Box& parent, std::uint64_t skip,
                                std::string_view type, BoxBudget& budget) {
  std::optional<Box> found;
  if (parent.end - parent.content < skip)
    return found;
  ForEachBox(source, parent.content + skip, parent.end, budget, [&](const Box& box) {
    if (box.type != type)
      return false;
    found = box;
    return true;
  });
  return found;
}

std::optional<Box> FindTopBox(const ByteSource& source, std::string_view type, BoxBudget& budget) {
  const Box file{0, 0, source.size(), ""};
  return FindChildBox(source, file, 0, type, budget);
}

bool StartsWithQuickTimeBox(const ByteSource& source, std::uint64_t fileSize) {
  const ByteReader bytes(source, ByteOrder::kBig);
  const std::uint32_t size = bytes.U32(0);
  const std::string type = bytes.Text(4, 4);
  const std::uint64_t end = std::max(source.size(), fileSize);
  // A size of 0 is refused here, though ForEachBox accepts it.
  if (!bytes.ok() || (size != 1 && size < 8) || (size > end && size != 1))
    return false;
  for (std::string_view first : {"moov", "mdat", "wide", "free", "skip", "pnot"})
    if (type == first)
      return true;
  return false;
}

}  // namespace lumidrop
