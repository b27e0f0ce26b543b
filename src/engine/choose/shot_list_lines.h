#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/card_identity.h"
#include "engine/choose/card_catalogue.h"

namespace lumidrop {

// The text form of a card's shots for scripts: one line per shot,
// "YYYY-MM-DD HH:MM:SS<TAB>new|imported<TAB>path[<TAB>path…]", paths relative to the card's
// root. A tab, a line end or a backslash in a name is written as \t, \n, \r or \\, so every
// name reads back as it is.

std::string ShotListLine(const CatalogueShot& shot, const CardIdentity& card);

// The paths a line names: the paths of a line in the form above (a line of the list, filtered
// by a script), else the whole line as one path. Escapes are read back; an empty line names
// nothing.
std::vector<std::string> PathsOfListLine(std::string_view line);

// A path of a line relative to the card's root, as the list writes it: a relative one as it
// is (without a leading "./"), an absolute one made relative.
std::string CardRelativeOfListed(const CardIdentity& card, const std::string& listed);

}  // namespace lumidrop
