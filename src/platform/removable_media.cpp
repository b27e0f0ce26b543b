#include "platform/removable_media.h"

#include <sys/statvfs.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace lumidrop {
namespace {

namespace fs = std::filesystem;

// mountinfo writes blanks, tabs, newlines and backslashes in paths as octal escapes.
std::string Unescape(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 3 < text.size() &&
        std::isdigit(static_cast<unsigned char>(text[i + 1]))) {
      out += static_cast<char>(std::stoi(text.substr(i + 1, 3), nullptr, 8));
      i += 3;
    } else {
      out += text[i];
    }
  }
  return out;
}

// Labels in /dev/disk/by-label write unsafe characters as \xHH.
std::string UnescapeLabel(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text.compare(i, 2, "\\x") == 0 && i + 3 < text.size()) {
      out += static_cast<char>(std::stoi(text.substr(i + 2, 2), nullptr, 16));
      i += 3;
    } else {
      out += text[i];
    }
  }
  return out;
}

std::string ReadFirstLine(const fs::path& path) {
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);
  return line;
}

}  // namespace

LinuxMediaSource::LinuxMediaSource(std::string mountInfoPath, std::string sysfsRoot,
                                   std::string labelFolder)
    : mountInfoPath_(std::move(mountInfoPath)),
      sysfsRoot_(std::move(sysfsRoot)),
      labelFolder_(std::move(labelFolder)) {}

std::vector<MountedVolume> LinuxMediaSource::ParseMountInfo(const std::string& text) {
  std::vector<MountedVolume> volumes;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream fields(line);
    std::string id, parent, device, root, mountPoint;
    if (!(fields >> id >> parent >> device >> root >> mountPoint))
      continue;
    // Optional fields end with "-"; then the filesystem type and the source follow.
    std::string field, type, source;
    while (fields >> field && field != "-") {
    }
    fields >> type >> source;
    volumes.push_back({Unescape(mountPoint), device, Unescape(source), false});
  }
  return volumes;
}

bool LinuxMediaSource::IsRemovable(const std::string& deviceNumber) const {
  const fs::path link = fs::path(sysfsRoot_) / "dev/block" / deviceNumber;
  std::error_code ec;
  fs::path device = fs::canonical(link, ec);
  if (ec)
    return false;
  const fs::path root = fs::canonical(sysfsRoot_, ec);
  for (; !device.empty() && device != root && device != device.root_path();
       device = device.parent_path()) {
    if (ReadFirstLine(device / "removable") == "1")
      return true;
    const std::string name = device.filename().string();
    if (name.rfind("usb", 0) == 0 || name.rfind("mmc", 0) == 0)
      return true;
  }
  return false;
}

std::vector<MountedVolume> LinuxMediaSource::ListVolumes() {
  std::ifstream in(mountInfoPath_);
  std::stringstream text;
  text << in.rdbuf();
  std::vector<MountedVolume> volumes = ParseMountInfo(text.str());
  for (MountedVolume& volume : volumes) volume.removable = IsRemovable(volume.deviceNumber);
  return volumes;
}

std::uint64_t LinuxMediaSource::TotalBytes(const std::string& path) {
  struct statvfs info;
  if (::statvfs(path.c_str(), &info) != 0)
    return 0;
  return static_cast<std::uint64_t>(info.f_blocks) * info.f_frsize;
}

std::string LinuxMediaSource::VolumeName(const MountedVolume& volume) {
  std::error_code ec;
  const fs::path source = fs::canonical(volume.source, ec);
  if (!ec) {
    for (const auto& entry : fs::directory_iterator(labelFolder_, ec)) {
      std::error_code linkError;
      if (fs::canonical(entry.path(), linkError) == source && !linkError)
        return UnescapeLabel(entry.path().filename().string());
    }
  }
  return volume.mountPoint;
}

}  // namespace lumidrop
