/*
 * Reads the form type of a RIFF file and walks one level of its chunks; visit can walk a LIST's
 * data in turn with the same budget.
 */
#include "formats/riff_chunks.h"

namespace lumidrop {

std::string RiffFormType(const ByteSource& source) {
  const ByteReader bytes(source, ByteOrder::kLittle);
  if (!bytes.Matches(0, "RIFF"))
    return {};
  std::string form = bytes.Text(8, 4);
  return bytes.ok() ? form : std::string();
}

void ForEachChunk(const ByteSource& source, std::uint64_t from, std::uint64_t to, int& budget,
                  const std::function<bool(const RiffChunk&)>& visit) {
  const ByteReader bytes(source, ByteOrder::kLittle);
  std::uint64_t at = from;
  // Testing to first keeps to - 8 from wrapping.
  while (to >= 8 && at <= to - 8 && budget-- > 0) {
    RiffChunk chunk{bytes.Text(at, 4), at + 8, bytes.U32(at + 4)};
    if (!bytes.ok() || chunk.size > to - at - 8)
      return;
    if (visit(chunk))
      return;
    // Odd data has a padding byte: size 5 moves on 14 bytes.
    at += 8 + std::uint64_t{chunk.size} + (chunk.size & 1);
  }
}

}  // namespace lumidrop
