#include "shell/drive_watcher.h"

#include <gtest/gtest.h>

#include <map>

namespace lumidrop {
namespace {

// Mounts and sizes set by the test.
class FakeMedia : public MediaSource {
 public:
  std::vector<MountedVolume> ListVolumes() override {
    std::vector<MountedVolume> out;
    for (const auto& [mount, removable] : mounts)
      out.push_back({mount, "8:1", "/dev/x", removable});
    return out;
  }
  std::uint64_t TotalBytes(const std::string& path) override {
    ++sizeQueries;
    auto it = sizes.find(path);
    return it == sizes.end() ? 0 : it->second;
  }
  std::string VolumeName(const MountedVolume& v) override { return "label of " + v.mountPoint; }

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

  std::map<std::string, bool> mounts{{"/", false}, {"/home", false}};
  std::map<std::string, std::uint64_t> sizes{{"/", 1u << 30}, {"/home", 1u << 30}};
  int sizeQueries = 0;
};

class DriveWatcherTest : public ::testing::Test {
 protected:
  DriveWatcherTest() {
    app.WatchDrive = 1;
    app.OnlyDCF = 1;
    state.Ready = 1;
  }
  std::vector<std::string> Poll() {
    std::vector<std::string> offered;
    CheckDrives(state, app, media, [&](const std::string& dir, const std::string& name) {
      offered.push_back(dir + " (" + name + ")");
      EXPECT_EQ(state.Ready, 0);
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
  EXPECT_TRUE(Poll().empty());
  media.Insert("/media/ken/CARD");
  EXPECT_EQ(Poll(), std::vector<std::string>{"/media/ken/CARD/DCIM/ (label of /media/ken/CARD)"});
  EXPECT_TRUE(Poll().empty()) << "once per insertion";
  EXPECT_EQ(state.Ready, 1);
  EXPECT_EQ(state.DriveCheckBusy, 0);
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
  app.OnlyDCF = 0;
  EXPECT_EQ(Poll(), std::vector<std::string>{"/media/ken/USB/ (label of /media/ken/USB)"});
  app.OnlyDCF = 1;
  media.Insert("/media/ken/CAM");
  const int before = media.sizeQueries;
  EXPECT_EQ(Poll().size(), 1u);
  EXPECT_EQ(media.sizeQueries - before, 2) << "fixed filesystems are never asked for their size";
}

TEST_F(DriveWatcherTest, GuardsDropThePoll) {
  TakeDriveSnapshot(state, media);
  media.Insert("/media/ken/CARD");
  for (auto setup : {+[](AppSettings&a, ShellState&) { a.WatchDrive = 0; },
                     +[](AppSettings&, ShellState&s) { s.Ready = 0; },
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

}  // namespace
}  // namespace lumidrop
