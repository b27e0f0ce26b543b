/*
 * Finds IPTC data in three steps that callers chain: PhotoshopResourcesOfApp13 strips the
 * segment's mark, FindIptcResource picks the matching resource, and ForEachIptcDataset walks its
 * datasets. Each step works on a ByteReader window, so offsets count from that window's start.
 */
#include "formats/iptc_records.h"

#include <string_view>

namespace lumidrop {
namespace {

constexpr std::uint8_t kTagMarker = 0x1C;
constexpr std::uint16_t kIptcResourceId = 0x0404;
// The explicit length keeps the closing zero as part of the mark.
constexpr std::string_view kPhotoshopMark("Photoshop 3.0\0", 14);

}  // namespace

void ForEachIptcDataset(const ByteReader& block,
                        const std::function<bool(const IptcDataset&)>& visit) {
  // A copy, so the byte order and any error set here stay out of the caller's reader.
  ByteReader bytes = block;
  bytes.SetOrder(ByteOrder::kBig);
  std::uint64_t at = 0;
  for (int budget = kMaxIptcDatasets; budget > 0 && bytes.Has(at, 5); --budget) {
    if (bytes.U8(at) != kTagMarker)
      return;  // padding or damage: no dataset follows
    IptcDataset dataset;
    dataset.record = bytes.U8(at + 1);
    dataset.dataset = bytes.U8(at + 2);
    const std::uint16_t length = bytes.U16(at + 3);
    dataset.value = at + 5;
    if (length & 0x8000) {
      // An extended dataset: the low bits count the bytes of the length that follows.
      const unsigned lengthBytes = length & 0x7FFF;
      // A length of 0x8004 means four length bytes at at + 5, so the value starts at at + 9.
      if (lengthBytes == 0 || lengthBytes > 8)
        return;
      dataset.size = bytes.Number(at + 5, lengthBytes);
      dataset.value += lengthBytes;
    } else {
      dataset.size = length;
    }
    if (!bytes.ok() || !bytes.Has(dataset.value, dataset.size))
      return;
    if (visit(dataset))
      return;
    at = dataset.value + dataset.size;
  }
}

std::optional<ByteReader> FindIptcResource(const ByteReader& resources) {
  ByteReader bytes = resources;
  bytes.SetOrder(ByteOrder::kBig);
  std::uint64_t at = 0;
  for (int budget = kMaxIptcDatasets; budget > 0 && bytes.Has(at, 12); --budget) {
    if (!bytes.Matches(at, "8BIM"))
      return std::nullopt;
    const std::uint16_t id = bytes.U16(at + 4);
    // The name: a length byte and its characters, padded to an even size.
    const std::uint64_t nameSize = (std::uint64_t{bytes.U8(at + 6)} + 2) & ~std::uint64_t{1};
    // An empty name takes 2 bytes, putting the size at at + 8; a name of three characters takes 4,
    // putting it at at + 10.
    const std::uint64_t sizeAt = at + 6 + nameSize;
    const std::uint32_t size = bytes.U32(sizeAt);
    if (!bytes.ok() || !bytes.Has(sizeAt + 4, size))
      return std::nullopt;
    if (id == kIptcResourceId)
      return bytes.Sub(sizeAt + 4, size);
    // Odd data has one padding byte that size leaves out: a size of 5 advances 6.
    at = sizeAt + 4 + size + (size & 1);
  }
  return std::nullopt;
}

std::optional<ByteReader> PhotoshopResourcesOfApp13(const ByteReader& payload) {
  if (!payload.Matches(0, kPhotoshopMark))
    return std::nullopt;
  return payload.Sub(kPhotoshopMark.size(), payload.size() - kPhotoshopMark.size());
}

}  // namespace lumidrop
