#pragma once

#include <cstddef>
#include <cstdint>

namespace lumidrop {

// A 64-bit digest of a file's bytes (FNV-1a), to recognise a copy read back from the disk
// whose bytes are not its source's (a picture turned upright on its way). It finds damage, not
// forgery.
class ContentDigest {
 public:
  void Add(const void* data, size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i) {
      value_ ^= bytes[i];
      value_ *= 0x100000001b3ULL;
    }
  }
  std::uint64_t Value() const { return value_; }

 private:
  std::uint64_t value_ = 0xcbf29ce484222325ULL;
};

}  // namespace lumidrop
