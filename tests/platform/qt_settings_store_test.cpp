#include "platform/qt_settings_store.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <QSettings>

#include "settings/settings_io.h"
#include "support/test_pictures.h"

namespace lumidrop {
namespace {

// Each test runs in a process of its own (one ctest entry per test), so the configuration
// folder can be chosen before Qt first looks at it.
class QtSettingsStoreTest : public ::testing::Test {
 protected:
  void SetUp() override { ::setenv("XDG_CONFIG_HOME", home_.str().c_str(), 1); }
  std::filesystem::path ConfFile() const { return home_ / "Quillet/Lumidrop.conf"; }
  testing::TempDir home_;
};

TEST_F(QtSettingsStoreTest, FirstStartCreatesTheFileWithAllValues) {
  QtSettingsStore store;
  AppSettings app;
  LoadSettings(store, app);
  ASSERT_TRUE(std::filesystem::exists(ConfFile()));
  QSettings file(QString::fromStdString(ConfFile().string()), QSettings::IniFormat);
  EXPECT_EQ(file.allKeys().size(), 20);
  EXPECT_EQ(file.value("Exts").toString(),
            "JPG,JPEG,HEIC,HEIF,HIF,AVIF,TIF,TIFF,DNG,CR2,CR3,CRW,NEF,NRW,ARW,SR2,SRF,ORF,RW2,RAF,"
            "PEF,SRW,3FR,IIQ,MRW,X3F,MOV,MP4,M4V,3GP,3G2,MTS,M2TS,AVI,MPG,XMP,THM,AAE");
  EXPECT_EQ(file.value("DirFormat").toString().toStdString(), "@Y年\\@Y年@M月\\@Y-@M-@D");
  EXPECT_EQ(app.MinFileSize, 50);
}

TEST_F(QtSettingsStoreTest, ValuesOfTheWrongTypeCountAsMissing) {
  std::filesystem::create_directories(ConfFile().parent_path());
  testing::WriteText(ConfFile(),
                     "[General]\nFigure=abc\nMinFileSize=7\nWatchDrive=1\nExts=JPG,MOV\n"
                     "SaveDir=/data/\\x5199\\x771f\n");
  QtSettingsStore store;
  AppSettings app;
  LoadSettings(store, app);
  EXPECT_EQ(app.Figure, 2);
  EXPECT_EQ(app.MinFileSize, 7);
  EXPECT_EQ(app.WatchDrive, 1);
  EXPECT_EQ(
      app.Exts,
      "JPG,JPEG,HEIC,HEIF,HIF,AVIF,TIF,TIFF,DNG,CR2,CR3,CRW,NEF,NRW,ARW,SR2,SRF,ORF,RW2,RAF,PEF,"
      "SRW,3FR,IIQ,MRW,X3F,MOV,MP4,M4V,3GP,3G2,MTS,M2TS,AVI,MPG,XMP,THM,AAE");  // an unquoted list
                                                                                // is no text
  EXPECT_EQ(app.SaveDir, "/data/写真");
}

TEST_F(QtSettingsStoreTest, UnwritableStoreIsReportedAndLeavesNothing) {
  // A file where the folder should be makes the store impossible to create, even for root.
  testing::WriteText(home_ / "Quillet", "in the way");
  QtSettingsStore store;
  AppSettings app;
  EXPECT_FALSE(SaveSettings(store, app));
  LoadSettings(store, app);
  EXPECT_EQ(app.WatchDrive, 0);
  EXPECT_EQ(app.OverWrite, 2);
}

TEST_F(QtSettingsStoreTest, AFileThatCannotBeParsedIsKeptBesideAndTheDefaultsApply) {
  std::filesystem::create_directories(ConfFile().parent_path());
  const std::string broken = "[General\nWatchDrive=0\nSaveDir=/data/photos\n";
  testing::WriteText(ConfFile(), broken);
  QtSettingsStore store;
  AppSettings app;
  LoadSettings(store, app);
  const std::string kept = ConfFile().string() + ".broken";
  EXPECT_EQ(store.KeptBrokenCopy(), kept);
  const auto bytes = testing::ReadBytes(kept);
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), broken);
  EXPECT_EQ(app.WatchDrive, 1);  // the defaults

  // A second broken file never replaces the first kept copy.
  testing::WriteText(ConfFile(), broken + "x");
  QtSettingsStore again;
  LoadSettings(again, app);
  EXPECT_EQ(again.KeptBrokenCopy(), kept + ".1");
  const auto first = testing::ReadBytes(kept);
  EXPECT_EQ(std::string(first.begin(), first.end()), broken);
}

}  // namespace
}  // namespace lumidrop
