#pragma once

#include <string>

#include "base/card_identity.h"

namespace lumidrop {

// Which card a folder lies on, for the ledger of imports: on a removable filesystem (a mount
// that is not the system's own), its filesystem UUID where the system knows it ("uuid:…"), else
// its label and size ("label:NAME:BYTES"), else its mount point ("path:…"), with the mount point
// as the root of the card's paths; any other folder is a card of its own ("path:FOLDER"). The
// places read can be moved for tests.
CardIdentity IdentifyCard(const std::string& folder,
                          const std::string& mountInfoPath = "/proc/self/mountinfo",
                          const std::string& devDiskFolder = "/dev/disk");

}  // namespace lumidrop
