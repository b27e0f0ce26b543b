/*
 * Tests the polling that offers newly inserted cards and connected cameras, without a window or a
 * timer: TakeDriveSnapshot records what is there at the start, and each call of CheckDrives is one
 * poll that reports new media through a callback. ShellState carries the memory from poll to poll,
 * so the order of snapshot, insertion, removal and poll is what the cases vary. Mounted cards and
 * cable cameras come from FakeMedia; gvfs devices come from GvfsMedia, which puts the real
 * DeviceFolders over a plain folder. The last cases check helpers for USB devices and display
 * names.
 */
#include "shell/drive_watcher.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <map>
#include <mutex>
#include <thread>

#include "platform/device_folders.h"
#include "platform/usb_devices.h"
#include "support/test_pictures.h"

namespace lumidrop {
namespace {

namespace fs = std::filesystem;

// Mounts and sizes set by the test.
class FakeMedia : public MediaSource {
 public:
  std::vector<MountedVolume> ListVolumes() override {
    std::vector<MountedVolume> out;
    for (const auto& [mount, removable] : mounts)
      out.push_back({mount, "8:1", "/dev/x", removable});
    return out;
  }
  // A path without an entry has size 0, which is how a missing DCIM folder looks to the watcher.
  // The counter shows a test how many paths were asked about.
  std::uint64_t TotalBytes(const std::string& path) override {
    ++sizeQueries;
    auto it = sizes.find(path);
    return it == sizes.end() ? 0 : it->second;
  }
  std::string VolumeName(const MountedVolume& v) override { return "label of " + v.mountPoint; }
  DeviceListing ListDevices() override {
    DeviceListing listing;
    listing.rootAnswered = true;
    return listing;
  }
  std::vector<CableCamera> ListCameras(const DeviceListing&) override { return cameras; }

  // Size keys end in a slash: /media/ken/CARD enters /media/ken/CARD/ and, with withDcim,
  // /media/ken/CARD/DCIM/. Remove has to erase both, or a card put back without DCIM would still
  // seem to have one.
  void Insert(const std::string& mount, bool withDcim = true) {
    mounts[mount] = true;
    sizes[mount + "/"] = 1 << 20;
    if (withDcim)
      sizes[mount + "/DCIM/"] = 1 << 20;
  }
  void Remove(const std::string& mount) {
    mounts.erase(mount);
    sizes.erase(mount + "/");
    sizes.erase(mount + "/DCIM/");
  }

  // A map iterates in key order, so ListVolumes returns the mount points sorted, whatever the
  // order of insertion. The value is the removable flag; these two entries are fixed disks.
  std::map<std::string, bool> mounts{{"/", false}, {"/home", false}};
  std::map<std::string, std::uint64_t> sizes{{"/", 1u << 30}, {"/home", 1u << 30}};
  int sizeQueries = 0;
  std::vector<CableCamera> cameras;
};

class DriveWatcherTest : public ::testing::Test {
 protected:
  // Starts with watching on and the program ready, without which a poll offers nothing;
  // GuardsDropThePoll takes these away one at a time.
  DriveWatcherTest() {
    app.WatchDrive = 1;
    app.OnlyDCF = 1;
    state.Ready = true;
  }
  std::vector<std::string> Poll() {
    std::vector<std::string> offered;
    // While an offer is being handled the state must read as busy and not ready, so that a poll
    // started from inside the callback would be dropped.
    CheckDrives(state, app, media, [&](const std::string& dir, const std::string& name) {
      offered.push_back(dir + " (" + name + ")");
      EXPECT_FALSE(state.Ready);
      EXPECT_EQ(state.DriveCheckBusy, 1);
    });
    return offered;
  }
  FakeMedia media;
  AppSettings app;
  ShellState state;
};

TEST_F(DriveWatcherTest, CardPresentAtStartIsOfferedOnlyAfterReinsertion) {
  media.Insert("/media/ken/CARD");
  TakeDriveSnapshot(state, media);
  EXPECT_TRUE(Poll().empty());
  media.Remove("/media/ken/CARD");
  // This poll sees the card gone, which makes the next insertion at the same mount point a new
  // one.
  EXPECT_TRUE(Poll().empty());
  media.Insert("/media/ken/CARD");
  EXPECT_EQ(Poll(), std::vector<std::string>{"/media/ken/CARD/DCIM/ (label of /media/ken/CARD)"});
  EXPECT_TRUE(Poll().empty()) << "once per insertion";
  EXPECT_TRUE(state.Ready);
  EXPECT_EQ(state.DriveCheckBusy, 0);
}

// A new camera is passed over at its first poll and offered at the next, which leaves gvfs time to
// show it as a folder instead. A camera that was there at the snapshot, or that gvfs shows, is not
// offered through this callback.
TEST_F(DriveWatcherTest, ACameraOnACableIsOfferedOnItsSecondPollOncePerConnection) {
  const MediaSource::CableCamera eos{{"Canon EOS 600D", "usb:001,005"}, false};
  media.cameras = {eos};
  TakeDriveSnapshot(state, media);
  std::vector<std::string> offered;
  const auto poll = [&] {
    CheckDrives(
        state, app, media, [](const std::string&, const std::string&) {},
        [&](const DetectedCamera& camera) { offered.push_back(camera.model + " " + camera.port); });
  };
  poll();
  poll();
  EXPECT_TRUE(offered.empty()) << "there at start";
  media.cameras.clear();
  poll();
  media.cameras = {eos, {{"Nikon DSC D750", "usb:001,006"}, true}};  // gvfs shows the Nikon
  poll();
  EXPECT_TRUE(offered.empty()) << "gvfs may still take it";
  poll();
  poll();
  EXPECT_EQ(offered, std::vector<std::string>{"Canon EOS 600D usb:001,005"});
  media.cameras.back().shownByGvfs = false;  // gvfs let go: its folder was offered already
  poll();
  poll();
  EXPECT_EQ(offered.size(), 1u);
}

TEST_F(DriveWatcherTest, TwoCardsInOnePollAreOfferedInOrderOfMountPoints) {
  TakeDriveSnapshot(state, media);
  media.Insert("/media/ken/F_CARD");
  media.Insert("/media/ken/E_CARD");
  EXPECT_EQ(Poll(),
            (std::vector<std::string>{"/media/ken/E_CARD/DCIM/ (label of /media/ken/E_CARD)",
                                      "/media/ken/F_CARD/DCIM/ (label of /media/ken/F_CARD)"}));
}

TEST_F(DriveWatcherTest, WithoutDcimOnlyWholeMediaModeOffersTheCard) {
  TakeDriveSnapshot(state, media);
  media.Insert("/media/ken/USB", /*withDcim=*/false);
  EXPECT_TRUE(Poll().empty());
  EXPECT_TRUE(Poll().empty());
  // Being passed over twice did not mark the card as offered, so changing the setting is enough to
  // bring it up, now with its root folder instead of DCIM.
  app.OnlyDCF = 0;
  EXPECT_EQ(Poll(), std::vector<std::string>{"/media/ken/USB/ (label of /media/ken/USB)"});
  app.OnlyDCF = 1;
  media.Insert("/media/ken/CAM");
  // USB, CAM, / and /home are all mounted during this poll, yet it may ask for no more than two
  // sizes.
  const int before = media.sizeQueries;
  EXPECT_EQ(Poll().size(), 1u);
  EXPECT_EQ(media.sizeQueries - before, 2) << "fixed filesystems are never asked for their size";
}

TEST_F(DriveWatcherTest, GuardsDropThePoll) {
  TakeDriveSnapshot(state, media);
  media.Insert("/media/ken/CARD");
  // The unary plus turns each lambda into a function pointer, which gives the list one element
  // type. The setups change copies, so the last Poll still finds the card new in the untouched
  // state.
  for (auto setup : {+[](AppSettings&a, ShellState&) { a.WatchDrive = 0; },
                     +[](AppSettings&, ShellState&s) { s.Ready = false; },
                     +[](AppSettings&, ShellState&s) { s.DriveCheckBusy = 1; }}) {
    AppSettings a = app;
    ShellState s = state;
    setup(a, s);
    bool offered = false;
    CheckDrives(s, a, media, [&](const std::string&, const std::string&) { offered = true; });
    EXPECT_FALSE(offered);
  }
  EXPECT_EQ(Poll().size(), 1u);
}

// Cameras and phones on a cable, as the desktop's virtual filesystem shows them: a plain folder
// stands in for the gvfs folder, and its listing can be made to block.
class DeviceWatcherTest : public ::testing::Test {
 protected:
  // Lists no volumes, so whatever is offered comes from the device folders. It keeps a reference,
  // which is why the fixture declares devices before media.
  class GvfsMedia : public MediaSource {
   public:
    explicit GvfsMedia(DeviceFolders& devices) : devices_(devices) {}
    std::vector<MountedVolume> ListVolumes() override { return {}; }
    std::uint64_t TotalBytes(const std::string&) override { return 0; }
    std::string VolumeName(const MountedVolume& v) override { return v.mountPoint; }
    DeviceListing ListDevices() override { return devices_.List(); }

   private:
    DeviceFolders& devices_;
  };

  DeviceWatcherTest() {
    app.WatchDrive = 1;
    app.OnlyDCF = 1;
    state.Ready = true;
    fs::create_directories(gvfs());
  }
  ~DeviceWatcherTest() override {
    // A listing still held back must not outlive the test's folder.
    Release();
  }
  std::string gvfs() const { return dir.str() + "/gvfs"; }
  void Storage(const std::string& device, const std::string& storage, bool withDcim = true) {
    fs::create_directories(gvfs() + "/" + device + "/" + storage +
                           (withDcim ? "/DCIM/100MEDIA" : ""));
  }
  std::vector<std::string> Poll() {
    std::vector<std::string> offered;
    CheckDrives(state, app, media, [&](const std::string& path, const std::string& name) {
      offered.push_back(path.substr(gvfs().size() + 1) + " (" + name + ")");
    });
    return offered;
  }
  void Release() {
    {
      // The flag is set under the lock so that a listing between testing it and going to sleep
      // cannot miss the wake-up. It stays true, so later listings of the blocked device do not
      // wait.
      std::lock_guard<std::mutex> lock(gate);
      released = true;
    }
    opened.notify_all();
  }

  testing::TempDir dir;
  std::mutex gate;
  std::condition_variable opened;
  bool released = false;
  std::string blocked;  // a device folder whose listing waits for Release()
  // The lister uses gate, opened, released and blocked, so they are declared above it and outlive
  // it. A folder whose path contains blocked waits, the others answer at once. Because of the
  // error code, a folder that does not exist gives an empty list instead of an exception.
  DeviceFolders devices{gvfs(), std::chrono::milliseconds(300), [this](const std::string& folder) {
                          if (!blocked.empty() && folder.find(blocked) != std::string::npos) {
                            std::unique_lock<std::mutex> lock(gate);
                            opened.wait(lock, [this] { return released; });
                          }
                          std::vector<std::string> names;
                          std::error_code ec;
                          for (const auto& e : fs::directory_iterator(folder, ec))
                            if (e.is_directory())
                              names.push_back(e.path().filename().string());
                          return names;
                        }};
  GvfsMedia media{devices};
  AppSettings app;
  ShellState state;
};

TEST_F(DeviceWatcherTest, EachStorageIsOfferedOncePerConnectionAndAgainWhenItComesBack) {
  Storage("mtp:host=Google_Pixel_7_28061FDH2004NK", "Internal shared storage");
  TakeDriveSnapshot(state, media);
  EXPECT_TRUE(Poll().empty()) << "connected before the start: not offered";
  fs::remove_all(gvfs() + "/mtp:host=Google_Pixel_7_28061FDH2004NK");
  EXPECT_TRUE(Poll().empty());
  Storage("mtp:host=Google_Pixel_7_28061FDH2004NK", "Internal shared storage");
  EXPECT_EQ(Poll(), std::vector<std::string>{
                        "mtp:host=Google_Pixel_7_28061FDH2004NK/Internal shared storage/DCIM/ "
                        "(Google Pixel 7)"});
  EXPECT_TRUE(Poll().empty()) << "once per connection";

  // A camera with two storages, one without DCIM: each a medium of its own.
  Storage("gphoto2:host=Canon_Inc._Canon_Digital_Camera", "store_00010001");
  Storage("gphoto2:host=Canon_Inc._Canon_Digital_Camera", "store_00020001", /*withDcim=*/false);
  // With two storages the name carries the storage in brackets; the phone above, which has one, is
  // named without it.
  EXPECT_EQ(Poll(), std::vector<std::string>{
                        "gphoto2:host=Canon_Inc._Canon_Digital_Camera/store_00010001/DCIM/ "
                        "(Canon Digital Camera (store_00010001))"});
  app.OnlyDCF = 0;
  // The phone and the first storage were offered already, so the wider setting brings up the
  // second storage alone.
  EXPECT_EQ(Poll(),
            std::vector<std::string>{"gphoto2:host=Canon_Inc._Canon_Digital_Camera/store_00020001/ "
                                     "(Canon Digital Camera (store_00020001))"});
  EXPECT_TRUE(Poll().empty());
  EXPECT_TRUE(state.Ready);
}

TEST_F(DeviceWatcherTest, ADeviceThatDoesNotAnswerHoldsNothingBack) {
  TakeDriveSnapshot(state, media);
  // Set before the folder is made, so that even the first listing of this phone blocks. It is
  // matched as a part of the path, so the serial number can be left off.
  blocked = "mtp:host=Busy_Phone";
  Storage("mtp:host=Busy_Phone_0123456789AB", "Internal storage");
  Storage("mtp:host=Google_Pixel_7_28061FDH2004NK", "Internal shared storage");
  // The busy phone's listing waits until released: the poll returns without it, having
  // offered the other.
  EXPECT_EQ(Poll(), std::vector<std::string>{
                        "mtp:host=Google_Pixel_7_28061FDH2004NK/Internal shared storage/DCIM/ "
                        "(Google Pixel 7)"});
  EXPECT_TRUE(Poll().empty());
  Release();
  // Its answer comes: offered at a later poll, once.
  std::vector<std::string> offered;
  // The answer arrives in its own time after Release(), so up to 50 polls are made with 20 ms
  // between them; the loop ends at the first offer.
  for (int poll = 0; poll < 50 && offered.empty(); ++poll) {
    offered = Poll();
    if (offered.empty())
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_EQ(offered, std::vector<std::string>{
                         "mtp:host=Busy_Phone_0123456789AB/Internal storage/DCIM/ (Busy Phone)"});
}

// A known serial number decides alone: with 9876543210 the folder is refused although the product
// name fits. Without one the product has to match, where D7500 does not pass for D750, and with
// neither there is no match.
TEST(DeviceFolderIsUsbDevice, ByItsSerialNumberElseByItsProductName) {
  const struct {
    const char* folder;
    const char* serial;
    const char* product;
    bool same;
  } cases[] = {
      {"gphoto2:host=Canon_Inc._Canon_EOS_600D_0123456789", "0123456789", "Canon EOS 600D", true},
      {"gphoto2:host=Canon_Inc._Canon_EOS_600D_0123456789", "9876543210", "Canon EOS 600D", false},
      {"mtp:host=Google_Pixel_7_28061FDH2004NK", "28061FDH2004NK", "Pixel 7", true},
      {"mtp:host=Apple%2C_Inc._iPhone_00008101", "00008101", "iPhone", true},
      {"gphoto2:host=Nikon_Corp._D750", "", "D750", true},
      {"gphoto2:host=Nikon_Corp._D750", "", "D7500", false},
      {"gphoto2:host=Nikon_Corp._D750", "", "", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(DeviceFolderIsUsbDevice(c.folder, c.serial, c.product), c.same) << c.folder;
}

TEST(UsbDevices, APortIsFoundInSysfsAndAChangeOfDevicesIsSeen) {
  testing::TempDir sys;
  const auto device = [&](const std::string& name, int bus, int address, const char* serial) {
    const fs::path folder = sys.path() / "bus/usb/devices" / name;
    fs::create_directories(folder);
    testing::WriteText(folder / "busnum", std::to_string(bus) + "\n");
    testing::WriteText(folder / "devnum", std::to_string(address) + "\n");
    testing::WriteText(folder / "product", "Canon Digital Camera\n");
    if (serial)
      testing::WriteText(folder / "serial", std::string(serial) + "\n");
  };
  device("usb1", 1, 1, "0000:00:14.0");
  fs::create_directories(sys.path() / "bus/usb/devices/1-2:1.0");  // an interface
  // The interface folder has no busnum or devnum and must not show up: the signature holds usb1
  // alone, as bus 1 and address 1.
  const std::string before = UsbDeviceSignature(sys.str());
  EXPECT_EQ(before, "1,1;");
  device("1-2", 1, 5, "C0FFEE1234");
  EXPECT_NE(UsbDeviceSignature(sys.str()), before);

  // The port pads its numbers with zeros, so usb:001,005 has to find the device with busnum 1 and
  // devnum 5. An unused address, another kind of port and a port without numbers all give nothing.
  const auto found = UsbDeviceOfPort(sys.str(), "usb:001,005");
  ASSERT_TRUE(found);
  EXPECT_EQ(found->serial, "C0FFEE1234");
  EXPECT_EQ(found->product, "Canon Digital Camera");
  EXPECT_FALSE(UsbDeviceOfPort(sys.str(), "usb:001,006"));
  EXPECT_FALSE(UsbDeviceOfPort(sys.str(), "ptpip:192.168.1.2"));
  EXPECT_FALSE(UsbDeviceOfPort(sys.str(), "usb:"));
}

TEST(DeviceDisplayName, ReadableNamesFromTheIds) {
  const std::pair<const char*, const char*> cases[] = {
      {"mtp:host=Google_Pixel_7_28061FDH2004NK", "Google Pixel 7"},
      {"gphoto2:host=Canon_Inc._Canon_Digital_Camera", "Canon Digital Camera"},
      {"mtp:host=SAMSUNG_SAMSUNG_Android_R58M12ABCDE", "SAMSUNG SAMSUNG Android"},
      {"gphoto2:host=Nikon_Corp._D750", "D750"},
      {"mtp:host=Xiaomi_Redmi_Note_8", "Xiaomi Redmi Note 8"},
      {"mtp:host=Apple%2C_Inc._iPhone", "iPhone"},
      {"mtp:host=Camera", "Camera"},
  };
  for (const auto& [id, name] : cases) EXPECT_EQ(DeviceDisplayName(id), name) << id;
}

}  // namespace
}  // namespace lumidrop
