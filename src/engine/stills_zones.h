#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "metadata/capture_facts.h"

namespace lumidrop {

// The zones a card's stills note (EXIF OffsetTimeOriginal, or the offset between their local
// time and their GPS fix), to place a movie's UTC time in its camera's zone. The card is read
// the first time a movie asks, and only then: a card of stills alone costs nothing.
class StillsZones {
 public:
  // root: the folder the run walks; its dot folders and the save folder are passed over as the
  // run passes them.
  StillsZones(std::string root, std::string exts, std::string saveDir);

  // The offset, minutes east of UTC, of the still of the same camera nearest in time to the
  // instant (within kNearEnough of it): same maker and model; for a movie that names no camera,
  // the card's stills when they are all of one camera. Nothing when no still tells.
  std::optional<int> OffsetNear(const std::string& maker, const std::string& model,
                                std::int64_t utcSeconds);

  // Places a time that is UTC (a movie header's, a still's GPS fix alone: TimeSource::kUtc) in the
  // zone of the card's stills where they tell it; other facts are left as they are.
  void PlaceInStillsZone(CaptureFacts& facts);

  static constexpr std::int64_t kNearEnough = 3 * 24 * 3600;
  static constexpr int kMaxFilesRead = 20000;

 private:
  struct Still {
    std::string maker, model;
    std::int64_t utc = 0;
    int offset = 0;
  };
  void Read();

  std::string root_, exts_, saveDir_;
  bool read_ = false;
  std::vector<Still> stills_;
};

// The zone a still notes: its EXIF offset, else the offset between its local time and its GPS
// fix to the quarter hour (when the fix lies within five minutes of that). Nothing without.
std::optional<int> StillZoneOffset(const CaptureFacts& facts);

}  // namespace lumidrop
