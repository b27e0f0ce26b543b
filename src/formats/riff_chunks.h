#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "formats/byte_reader.h"

namespace lumidrop {

// One chunk of a RIFF file (AVI, WebP): a four-letter id, a little-endian size, the data padded
// to an even length. A LIST chunk's data begins with its list type.
struct RiffChunk {
  std::string id;
  std::uint64_t data = 0;  // offset of its data in the source
  std::uint32_t size = 0;
};

// How many chunks one walk may visit over all its levels.
inline constexpr int kMaxChunksPerWalk = 4096;

// The RIFF form type of a file ("AVI ", "WEBP"); empty when it is no RIFF file.
std::string RiffFormType(const ByteSource& source);

// Calls visit for each chunk between from and to; stops at damage, after budget chunks (counted
// down over every level) or when visit returns true.
void ForEachChunk(const ByteSource& source, std::uint64_t from, std::uint64_t to, int& budget,
                  const std::function<bool(const RiffChunk&)>& visit);

}  // namespace lumidrop
