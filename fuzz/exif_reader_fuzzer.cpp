// The EXIF readers on arbitrary file heads.
#include <cstddef>
#include <cstdint>

#include "metadata/exif_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  // The span is cut at kExifHeadSize, so longer inputs exercise both parsers with no more bytes
  // than that limit.
  const std::span<const std::uint8_t> head(
      data, size < lumidrop::kExifHeadSize ? size : lumidrop::kExifHeadSize);
  lumidrop::ParseExifDateTime(head);
  lumidrop::ExifInfo info;
  lumidrop::ParseExifInfo(head, info);
  return 0;
}
