#include "base/card_identity.h"

#include <filesystem>

namespace lumidrop {

std::string CardRelativePath(const CardIdentity& card, const std::string& given) {
  // The walk's paths are as the folder was given (relative, through links); the card's root is
  // the real folder.
  std::error_code ec;
  const std::filesystem::path real = std::filesystem::weakly_canonical(given, ec);
  const std::string path = ec ? given : real.string();
  std::string root = card.root;
  while (root.size() > 1 && root.back() == '/') root.pop_back();
  if (root == "/")
    return path.size() > 1 ? path.substr(1) : path;
  if (path.size() > root.size() && path.compare(0, root.size(), root) == 0 &&
      path[root.size()] == '/')
    return path.substr(root.size() + 1);
  return path;
}

}  // namespace lumidrop
