/*
 * Reads USB devices from sysfs text files, either as one sorted signature of bus and address pairs
 * or as a lookup of a single device by port. Both scan the folder afresh on each call through the
 * same helper. Serial and product are read just for the device that matches, so the signature does
 * not depend on them.
 */
#include "platform/usb_devices.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <vector>

namespace lumidrop {

namespace fs = std::filesystem;

namespace {

std::string FirstLine(const fs::path& path) {
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);
  return line;
}

// Trailing text is ignored, so "12x" gives 12; empty text, as from a missing file, or an overflow
// gives -1.
int Number(const std::string& text) {
  int value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && end != text.data() ? value : -1;
}

// Every device (not interface) under sysfsRoot/bus/usb/devices with its bus and address.
std::vector<std::pair<UsbDevice, fs::path>> Devices(const std::string& sysfsRoot) {
  std::vector<std::pair<UsbDevice, fs::path>> devices;
  std::error_code ec;
  // With the error-code overloads a missing folder ends the loop instead of throwing.
  for (fs::directory_iterator it(fs::path(sysfsRoot) / "bus/usb/devices", ec), end;
       !ec && it != end; it.increment(ec)) {
    UsbDevice device;
    device.bus = Number(FirstLine(it->path() / "busnum"));
    device.address = Number(FirstLine(it->path() / "devnum"));
    if (device.bus < 0 || device.address < 0)
      continue;  // an interface, or unreadable
    devices.emplace_back(device, it->path());
  }
  return devices;
}

}  // namespace

std::string UsbDeviceSignature(const std::string& sysfsRoot) {
  std::vector<std::pair<int, int>> found;
  for (const auto& [device, path] : Devices(sysfsRoot))
    found.emplace_back(device.bus, device.address);
  // Directory order is unspecified, so without sorting the same devices could give different
  // signatures. Pairs (2,1) and (1,4) give "1,4;2,1;".
  std::sort(found.begin(), found.end());
  std::string signature;
  for (const auto& [bus, address] : found)
    signature += std::to_string(bus) + "," + std::to_string(address) + ";";
  return signature;
}

std::optional<UsbDevice> UsbDeviceOfPort(const std::string& sysfsRoot, const std::string& port) {
  if (port.rfind("usb:", 0) != 0)
    return std::nullopt;
  const size_t comma = port.find(',');
  if (comma == std::string::npos)
    return std::nullopt;
  // For "usb:001,004" the comma is at 7, so the parts "001" and "004" become 1 and 4. An
  // unreadable part becomes -1, which matches no listed device.
  const int bus = Number(port.substr(4, comma - 4));
  const int address = Number(port.substr(comma + 1));
  for (auto& [device, path] : Devices(sysfsRoot)) {
    if (device.bus != bus || device.address != address)
      continue;
    device.serial = FirstLine(path / "serial");
    device.product = FirstLine(path / "product");
    return device;
  }
  return std::nullopt;
}

}  // namespace lumidrop
