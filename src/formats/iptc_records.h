#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "formats/byte_reader.h"

namespace lumidrop {

// One dataset of an IPTC-IIM block (the news industry's record format, as picture editors and
// agencies write it): its record and dataset numbers and where its value lies in the block.
struct IptcDataset {
  std::uint8_t record = 0;
  std::uint8_t dataset = 0;
  std::uint64_t value = 0;  // offset in the block
  std::uint64_t size = 0;
};

// How many datasets, or image resources, one walk may visit.
inline constexpr int kMaxIptcDatasets = 4096;

// Calls visit for each dataset of block (tag marker 0x1C, record, dataset, a length of two
// bytes or an extended one) until visit returns true; stops at damage or the end.
void ForEachIptcDataset(const ByteReader& block,
                        const std::function<bool(const IptcDataset&)>& visit);

// The IPTC-IIM block among Photoshop's image resources ("8BIM" entries: an id, a padded Pascal
// name, a size, the data padded to an even length), resource 0x0404; nothing without one.
std::optional<ByteReader> FindIptcResource(const ByteReader& resources);

// The image resources of a JPEG's APP13 segment ("Photoshop 3.0\0" and its resources), given
// the segment's payload (after its length).
std::optional<ByteReader> PhotoshopResourcesOfApp13(const ByteReader& payload);

}  // namespace lumidrop
