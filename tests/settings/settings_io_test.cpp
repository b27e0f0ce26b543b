/*
 * Checks how settings are filled, saved and read back, with an in-memory store whose flags play a
 * new, an existing or an unwritable store. LoadSettings has two sets of values: a first start
 * writes defaults to the store and reads them back, while a value missing from an existing store
 * gets a fallback, often 0 or empty, without being written. The later tests cover saving and the
 * helpers for the pictures folder, text replacement and empty texts.
 */
#include "settings/settings_io.h"

#include <gtest/gtest.h>

#include "settings/memory_settings_store.h"

namespace lumidrop {
namespace {

TEST(LoadSettings, FirstStartWritesAllDefaultsAndReadsThemBack) {
  MemorySettingsStore store;
  store.picturesFolder_ = "/home/user/Pictures";
  AppSettings app;
  LoadSettings(store, app);

  // As many values as the AppSettings initializer in RoundTripsEveryField lists: 14 numbers and 6
  // texts.
  EXPECT_EQ(store.values_.size(), 20u);
  for (int value : {app.ChangeFilename, app.DirTransfer, app.WatchDrive, app.OnlyDCF,
                    app.ShowSplash, app.ShowResult, app.AutoRotate, app.ShowConfirm})
    EXPECT_EQ(value, 1);
  EXPECT_EQ(app.OverWrite, 2);
  EXPECT_EQ(app.FileDelete, 1);
  EXPECT_EQ(app.Figure, 2);
  EXPECT_EQ(app.Finalize, 0);
  EXPECT_EQ(app.MinFileSize, 50);
  EXPECT_EQ(app.SaveDir, "/home/user/Pictures");
  EXPECT_EQ(app.DirFormat, "@Y年\\@Y年@M月\\@Y-@M-@D");
  EXPECT_EQ(app.FilenameFormat, "@Y-@M-@D_@h-@m-@s");
  EXPECT_EQ(app.ExeFileName, "");
  EXPECT_EQ(app.Exts,
            "JPG,JPEG,HEIC,HEIF,HIF,AVIF,TIF,TIFF,DNG,CR2,CR3,CRW,NEF,NRW,ARW,SR2,SRF,ORF,RW2,RAF,"
            "PEF,SRW,3FR,IIQ,MRW,X3F,MOV,MP4,M4V,3GP,3G2,MTS,M2TS,AVI,MPG,XMP,THM,AAE");
}

TEST(LoadSettings, MissingValuesOfAnExistingStoreTakeFallbacksAndAreNotWritten) {
  MemorySettingsStore store;
  store.exists_ = true;
  store.values_["SaveDir"] = std::string("/data/photos");
  // Two empty texts with different outcomes: DirFormat stays empty, but an empty Exts is replaced
  // by the full list.
  store.values_["DirFormat"] = std::string("");
  store.values_["Exts"] = std::string("");
  store.values_["Figure"] = std::string("not a number");  // wrong type counts as missing
  AppSettings app;
  LoadSettings(store, app);

  EXPECT_EQ(store.writes_, 0);
  EXPECT_EQ(app.SaveDir, "/data/photos");
  for (int value : {app.ChangeFilename, app.DirTransfer, app.WatchDrive, app.OnlyDCF,
                    app.ShowSplash, app.ShowConfirm, app.ShowResult, app.AutoRotate, app.FileDelete,
                    app.Finalize, app.MinFileSize})
    EXPECT_EQ(value, 0);
  // Unlike the numbers above, these two fall back to 2: OverWrite because it is missing, Figure
  // because its text is no number.
  EXPECT_EQ(app.OverWrite, 2);
  EXPECT_EQ(app.Figure, 2);
  EXPECT_EQ(app.DirFormat, "");
  EXPECT_EQ(app.FilenameFormat, "");
  EXPECT_EQ(app.Exts,
            "JPG,JPEG,HEIC,HEIF,HIF,AVIF,TIF,TIFF,DNG,CR2,CR3,CRW,NEF,NRW,ARW,SR2,SRF,ORF,RW2,RAF,"
            "PEF,SRW,3FR,IIQ,MRW,X3F,MOV,MP4,M4V,3GP,3G2,MTS,M2TS,AVI,MPG,XMP,THM,AAE");
}

TEST(LoadSettings, UnwritableStoreEndsWithFallbacksNotFirstStartDefaults) {
  MemorySettingsStore store;
  store.writable_ = false;
  AppSettings app;
  // The store is new, but the defaults cannot be written, so the fallbacks apply: WatchDrive is 0
  // instead of 1 and MinFileSize 0 instead of 50.
  LoadSettings(store, app);
  EXPECT_EQ(store.values_.size(), 0u);
  EXPECT_EQ(app.WatchDrive, 0);
  EXPECT_EQ(app.MinFileSize, 0);
  EXPECT_EQ(app.OverWrite, 2);
  EXPECT_EQ(app.SaveDir, "");
  EXPECT_EQ(app.Exts,
            "JPG,JPEG,HEIC,HEIF,HIF,AVIF,TIF,TIFF,DNG,CR2,CR3,CRW,NEF,NRW,ARW,SR2,SRF,ORF,RW2,RAF,"
            "PEF,SRW,3FR,IIQ,MRW,X3F,MOV,MP4,M4V,3GP,3G2,MTS,M2TS,AVI,MPG,XMP,THM,AAE");
}

TEST(SaveSettings, RoundTripsEveryField) {
  MemorySettingsStore store;
  // The values go by position, so a field added or moved inside AppSettings shifts those after it;
  // 123 and the 1 behind it, for example, are MinFileSize and NewOnly.
  AppSettings app{0, 1, 0,   1, 0,    2,      0,   1,        0,     2,
                  4, 3, 123, 1, "/s", "a\\b", "c", "/bin/x", "MOV", "/b"};
  EXPECT_TRUE(SaveSettings(store, app));
  AppSettings loaded;
  LoadSettings(store, loaded);
  EXPECT_EQ(loaded.ShowConfirm, 2);
  EXPECT_EQ(loaded.Figure, 4);
  EXPECT_EQ(loaded.Finalize, 3);
  EXPECT_EQ(loaded.MinFileSize, 123);
  EXPECT_EQ(loaded.NewOnly, 1);
  EXPECT_EQ(loaded.DirFormat, "a\\b");
  EXPECT_EQ(loaded.ExeFileName, "/bin/x");
  EXPECT_EQ(loaded.Exts, "MOV");
  EXPECT_EQ(loaded.BackupDir, "/b");
  store.writable_ = false;
  EXPECT_FALSE(SaveSettings(store, app));
}

TEST(GetMyPicturesFolder, ExpandsOnlyTheExactProfilePattern) {
  struct Case {
    const char* stored;
    bool hasProfile;
    bool found;
    const char* expected;
  } cases[] = {
      {"%USERPROFILE%\\Pictures", true, true, "C:\\Users\\ken\\Pictures"},
      {"/home/ken/Bilder", true, true, "/home/ken/Bilder"},
      {"%userprofile%\\Pictures", true, true, "%userprofile%\\Pictures"},
      {"%USERPROFILE%\\Pictures", false, false, "unchanged"},
  };
  for (const Case& c : cases) {
    MemorySettingsStore store;
    store.picturesFolder_ = c.stored;
    if (c.hasProfile)
      store.environment_["USERPROFILE"] = "C:\\Users\\ken";
    // The marker text shows whether the folder was touched: in the last case, without USERPROFILE,
    // the call returns false and must leave it as it was.
    std::string folder = "unchanged";
    EXPECT_EQ(GetMyPicturesFolder(store, folder), c.found) << c.stored;
    EXPECT_EQ(folder, c.expected) << c.stored;
  }
  MemorySettingsStore none;
  none.hasPicturesFolder_ = false;
  std::string folder;
  EXPECT_FALSE(GetMyPicturesFolder(none, folder));
  EXPECT_EQ(folder, "");
}

TEST(ReplaceAll, ReplacesEveryNonOverlappingMatch) {
  // The search goes on behind each match: aaaa holds aa at 0 and 2 and gives bb, while aaa has one
  // match at 0, keeps its last a and gives ba.
  EXPECT_EQ(ReplaceAll("aaaa", "aa", "b"), "bb");
  EXPECT_EQ(ReplaceAll("aaa", "aa", "b"), "ba");
  EXPECT_EQ(ReplaceAll("x%A%y%A%", "%A%", "--"), "x--y--");
  EXPECT_EQ(ReplaceAll("abc", "ABC", "x"), "abc");
  EXPECT_EQ(ReplaceAll("", "a", "x"), "");
}

TEST(ApplyTextDefaults, FillsOnlyEmptyTexts) {
  MemorySettingsStore store;
  store.picturesFolder_ = "/p";
  std::string save, dir, file, exts;
  // LoadSettings leaves an empty DirFormat of an existing store empty; this call gives such texts
  // the first-start defaults.
  ApplyTextDefaults(store, save, dir, file, exts);
  EXPECT_EQ(save, "/p");
  EXPECT_EQ(dir, "@Y年\\@Y年@M月\\@Y-@M-@D");
  EXPECT_EQ(file, "@Y-@M-@D_@h-@m-@s");
  EXPECT_EQ(exts,
            "JPG,JPEG,HEIC,HEIF,HIF,AVIF,TIF,TIFF,DNG,CR2,CR3,CRW,NEF,NRW,ARW,SR2,SRF,ORF,RW2,RAF,"
            "PEF,SRW,3FR,IIQ,MRW,X3F,MOV,MP4,M4V,3GP,3G2,MTS,M2TS,AVI,MPG,XMP,THM,AAE");
  std::string save2 = "/s", dir2 = "@Y", file2 = "@h", exts2 = "MOV";
  ApplyTextDefaults(store, save2, dir2, file2, exts2);
  EXPECT_EQ(save2 + dir2 + file2 + exts2, "/s@Y@hMOV");
}

}  // namespace
}  // namespace lumidrop
