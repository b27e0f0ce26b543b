#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <vector>

namespace lumidrop {

// Turns one picture stored after the main one (an MPF preview, a gain or depth map) the way
// the main picture was turned; nothing when it cannot be turned perfectly.
using TurnStoredPicture =
    std::function<std::optional<std::vector<unsigned char>>(std::span<const unsigned char>)>;

enum class TrailerOutcome {
  kCarried,  // turned holds everything that followed the main picture
  kNoRoom,   // data that may be pointed to cannot keep its place after a larger turned picture
  kCannot,   // something cannot be turned or its place cannot be rewritten exactly
};

// Carries what follows the main picture of source (from mainEnd on) over to turned, the main
// picture turned. The pictures of the MPF index are turned by turn and follow in their order,
// and the index in turned is rewritten to where they now stand (the main picture's size too).
// Any other bytes (a maker's preview, a trailer of its own) are kept as they are, at the offset
// they had in the file (turned is padded up to it), so that whatever points into them, from a
// maker note or from the file's end, still does: kNoRoom when what comes before has grown past
// it. kCannot for an index that points outside the file or into the main picture, an item
// directory in XMP (which gives lengths that the turn changes), or a picture that cannot be
// turned.
TrailerOutcome CarryTrailer(std::span<const unsigned char> source, size_t mainEnd,
                            std::vector<unsigned char>& turned, const TurnStoredPicture& turn);

}  // namespace lumidrop
