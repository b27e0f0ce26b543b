#pragma once

#include <optional>
#include <string>

namespace lumidrop {

// What sysfs tells of a USB device: enough to tell whether one device seen two ways (by
// libgphoto2, by gvfs) is the same.
struct UsbDevice {
  int bus = 0;
  int address = 0;
  std::string serial;   // empty when the device reports none
  std::string product;  // "Canon Digital Camera"
};

// The devices on the USB buses now, each as "BUS,DEV" in order: a cheap sign that a device came
// or went (sysfsRoot: "/sys").
std::string UsbDeviceSignature(const std::string& sysfsRoot);

// The device of a libgphoto2 port "usb:BUS,DEV"; nothing for another port or a device not there.
std::optional<UsbDevice> UsbDeviceOfPort(const std::string& sysfsRoot, const std::string& port);

}  // namespace lumidrop
