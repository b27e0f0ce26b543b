#pragma once

#include <functional>
#include <string>

#include "platform/removable_media.h"
#include "settings/app_settings.h"
#include "settings/shell_state.h"

namespace lumidrop {

// Records the size of every removable filesystem mounted now and of every camera or phone
// storage connected now, so that a card already in its reader at start-up is not offered.
void TakeDriveSnapshot(ShellState& state, MediaSource& media);

// Starts the transfer sequence for a newly present medium: the folder to transfer and the name
// the user knows the volume by. It returns once the whole sequence has ended.
using OfferMedium =
    std::function<void(const std::string& sourceDir, const std::string& volumeName)>;

// Starts the transfer sequence for a camera or phone on a cable that libgphoto2 reaches.
using OfferCamera = std::function<void(const DetectedCamera& camera)>;

// One poll: every removable filesystem (in sorted order of mount points) whose size, of its
// root or with OnlyDCF of its "DCIM/" folder, is nonzero now where the last look saw 0 is
// offered, once per insertion; then every storage of a camera or phone on a cable, once per
// connection (with OnlyDCF only a storage with a DCIM folder, and that folder); then every
// camera on a cable that gvfs does not show, once per connection, when a second poll still
// finds it (gvfs, where it runs, takes its devices within that time, and the two never fight
// over one device). Skipped while watching is off, a poll runs or the shell is busy.
void CheckDrives(ShellState& state, const AppSettings& app, MediaSource& media,
                 const OfferMedium& offer, const OfferCamera& offerCamera = {});

}  // namespace lumidrop
