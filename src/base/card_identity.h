#pragma once

#include <string>

namespace lumidrop {

// The card a run reads: who it is across insertions, and the folder its paths are relative to.
struct CardIdentity {
  std::string id;       // "uuid:…", "label:…:size", or "path:…"
  std::string root;     // the card's mount point, or the folder itself
  bool medium = false;  // on a removable filesystem (root is its mount point)
  std::string label;    // its filesystem's label where it has one, as the user sees it
};

// The path of a card file relative to its card's root ("DCIM/100CANON/IMG_0001.JPG"), however
// the file's path was given.
std::string CardRelativePath(const CardIdentity& card, const std::string& path);

}  // namespace lumidrop
