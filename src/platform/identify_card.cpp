/*
 * Finds the mount that holds a folder and turns it into a key under which the card can be met
 * again. The longest matching mount point in mountinfo wins, then the links in the disk folder
 * supply a UUID or label for its source.
 */
#include "platform/identify_card.h"

#include <sys/statvfs.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/removable_media.h"

namespace lumidrop {

namespace fs = std::filesystem;

namespace {

// The slash after the prefix matters: /media/ken/EOS2 is not below /media/ken/EOS.
bool IsAtOrBelow(const std::string& path, const std::string& folder) {
  if (folder == "/")
    return true;
  return path == folder ||
         (path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
          path[folder.size()] == '/');
}

// The link in folder (by-uuid, by-label) that leads to device; empty when none does.
std::string LinkTo(const fs::path& folder, const fs::path& device) {
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code linkError;
    if (fs::equivalent(it->path(), device, linkError))
      return it->path().filename().string();
  }
  return {};
}

}  // namespace

CardIdentity IdentifyCard(const std::string& folder, const std::string& mountInfoPath,
                          const std::string& devDiskFolder) {
  std::error_code ec;
  // Links are resolved so that the text can be compared with mount points; on an error the folder
  // is taken as given.
  const std::string real = fs::weakly_canonical(folder, ec).string();
  const std::string path = ec ? folder : real;
  std::ifstream in(mountInfoPath);
  std::stringstream text;
  text << in.rdbuf();
  const MountedVolume* best = nullptr;
  const std::vector<MountedVolume> volumes = LinuxMediaSource::ParseMountInfo(text.str());
  for (const MountedVolume& volume : volumes)
    if (IsAtOrBelow(path, volume.mountPoint) &&
        (!best || volume.mountPoint.size() > best->mountPoint.size()))
      best = &volume;
  // The system's own filesystems are no card: a folder there stands for itself.
  static const char* const kSystem[] = {"/",    "/home", "/usr", "/var", "/boot",
                                        "/tmp", "/srv",  "/opt", "/root"};
  // A source outside /dev/, such as tmpfs, counts as the system's too.
  bool system = !best || best->source.rfind("/dev/", 0) != 0;
  for (const char* mount : kSystem) system = system || (best && best->mountPoint == mount);
  if (system)
    return {"path:" + path, path, false, {}};

  const std::string uuid = LinkTo(fs::path(devDiskFolder) / "by-uuid", best->source);
  // The key keeps the link's name as it is; only shownLabel is unescaped.
  const std::string label = LinkTo(fs::path(devDiskFolder) / "by-label", best->source);
  const std::string shownLabel = UnescapeLabel(label);
  if (!uuid.empty())
    return {"uuid:" + uuid, best->mountPoint, true, shownLabel};
  // The size tells apart cards that share a label. If statvfs fails, the mount point becomes the
  // key.
  struct statvfs info {};
  if (!label.empty() && ::statvfs(best->mountPoint.c_str(), &info) == 0)
    return {"label:" + label + ":" + std::to_string(std::uint64_t(info.f_blocks) * info.f_frsize),
            best->mountPoint, true, shownLabel};
  return {"path:" + best->mountPoint, best->mountPoint, true, shownLabel};
}

}  // namespace lumidrop
