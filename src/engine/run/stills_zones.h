#pragma once

#include <cstdint>
#include <optional>
#include <set>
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
  // The stills of the file's own folder are read first (a camera's folder holds its session):
  // one within the hour settles it; else, or when the file names no camera, the whole card.
  std::optional<int> OffsetNear(const std::string& maker, const std::string& model,
                                std::int64_t utcSeconds, const std::string& folder);

  // Places a time that is UTC (a movie header's, a still's GPS fix alone: TimeSource::kUtc) of
  // a file in folder in the zone of the card's stills where they tell it; other facts are left
  // as they are.
  void PlaceInStillsZone(CaptureFacts& facts, const std::string& folder);

  static constexpr std::int64_t kNearEnough = 3 * 24 * 3600;
  static constexpr std::int64_t kSameSession = 3600;
  static constexpr int kMaxFilesRead = 20000;

 private:
  struct Still {
    std::string maker, model;
    std::int64_t utc = 0;
    int offset = 0;
  };
  // Reads the stills of one folder (below it too with whole); a folder read is not read again.
  void Read(const std::string& folder, bool whole);
  std::optional<int> Nearest(const std::string& maker, const std::string& model,
                             std::int64_t utcSeconds, std::int64_t within) const;

  std::string root_, exts_, saveDir_;
  std::set<std::string> foldersRead_;
  bool wholeCardRead_ = false;
  int filesRead_ = 0;
  std::vector<Still> stills_;
};

// The zone a still notes: its EXIF offset, else the offset between its local time and its GPS
// fix to the quarter hour (when the fix lies within five minutes of that). Nothing without.
std::optional<int> StillZoneOffset(const CaptureFacts& facts);

}  // namespace lumidrop
