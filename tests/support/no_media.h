#pragma once

#include "platform/removable_media.h"

namespace lumidrop::testing {

// A machine with no removable media: the shell's drive watch finds nothing.
class NoMedia : public MediaSource {
 public:
  std::vector<MountedVolume> ListVolumes() override { return {}; }
  std::uint64_t TotalBytes(const std::string&) override { return 0; }
  std::string VolumeName(const MountedVolume& v) override { return v.mountPoint; }
};

}  // namespace lumidrop::testing
