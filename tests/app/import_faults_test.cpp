// lumidrop-import against full, read-only and unreadable disks and hostile pictures: the log,
// the exit status, the destination and the source afterwards.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "support/child_process.h"
#include "support/test_pictures.h"
#include "support/tmpfs_mount.h"

namespace lumidrop {
namespace {

namespace fs = std::filesystem;
using testing::ExifFields;

class ImportFaultsTest : public ::testing::Test {
 protected:
  ImportFaultsTest() { fs::create_directories(card()); }
  std::string card() const { return dir.str() + "/card/DCIM"; }
  std::string save() const { return dir.str() + "/save"; }
  std::map<std::string, std::string> Env() const {
    return {{"HOME", dir.str() + "/home"}, {"XDG_CONFIG_HOME", dir.str() + "/config"}};
  }
  testing::ProcessResult Import(std::vector<std::string> args, bool asNobody = false) {
    args.insert(args.begin(), LUMIDROP_IMPORT_BINARY);
    if (asNobody)
      args.insert(args.begin(),
                  {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"});
    return testing::RunProcess(args, Env(), dir.str());
  }
  // Every regular file below a folder, relative to it.
  static std::vector<std::string> FilesUnder(const std::string& folder) {
    std::vector<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
      if (entry.is_regular_file())
        files.push_back(fs::relative(entry.path(), folder).string());
    std::sort(files.begin(), files.end());
    return files;
  }

  testing::TempDir dir;
};

TEST_F(ImportFaultsTest, FullDiskDuringCopyAndRotationLeavesNoPartialFileAndDeletesNothing) {
  if (!testing::RunningAsRoot())
    GTEST_SKIP() << "needs root to mount a small disk";
  ExifFields turned{true, "NIKON", "D40", 6, "2006:12:16 12:42:05"};
  testing::WriteBytes(card() + "/DSC_0001.JPG", testing::MakeNoisyJpeg(400, 300, &turned));
  testing::WriteBytes(card() + "/MVI_0002.MOV", std::vector<std::uint8_t>(3 << 20, 7));
  const auto before = FilesUnder(card());
  for (const char* rotate : {"0", "1"}) {
    testing::TmpfsMount disk(save(), "size=128k");
    ASSERT_TRUE(disk.ok());
    const auto result = Import({"--save-dir", save(), "--min-size", "0", "--sort", "0", "--rename",
                                "0", "--rotate", rotate, "--delete", "2", card()});
    EXPECT_EQ(result.status, 1) << result.out;
    EXPECT_NE(result.err.find("エラー5"), std::string::npos);
    EXPECT_NE(result.out.find("ファイルの転送に失敗しました."), std::string::npos);
    EXPECT_EQ(result.out.find("ファイルの削除"), std::string::npos);
    for (const auto& file : FilesUnder(save())) {
      EXPECT_NE(file[0], '.') << "no temporary file is left: " << file;
      EXPECT_EQ(testing::ReadBytes(save() + "/" + file), testing::ReadBytes(card() + "/" + file))
          << "only complete files: " << file;
    }
    EXPECT_EQ(FilesUnder(card()), before);
  }
}

TEST_F(ImportFaultsTest, ReadOnlyDestinationIsErrorFourOrFive) {
  if (!testing::RunningAsRoot())
    GTEST_SKIP() << "needs root to mount a read-only disk";
  testing::WriteBytes(card() + "/IMG_0001.JPG", testing::MakeNoisyJpeg(64, 64, nullptr));
  testing::TmpfsMount disk(save(), "size=1m");
  ASSERT_TRUE(disk.ok() && disk.MakeReadOnly());
  auto sorted = Import({"--save-dir", save(), "--min-size", "0", card()});
  EXPECT_EQ(sorted.status, 1);
  EXPECT_EQ(sorted.err, "エラー4\n");
  auto flat = Import({"--save-dir", save(), "--min-size", "0", "--sort", "0", card()});
  EXPECT_EQ(flat.status, 1);
  EXPECT_EQ(flat.err, "エラー5\n");
  EXPECT_TRUE(FilesUnder(save()).empty());
}

TEST_F(ImportFaultsTest, UnreadableFolderIsErrorTwoAndUnreadableFileErrorFive) {
  const bool root = testing::RunningAsRoot();
  fs::permissions(dir.path(), fs::perms::all);  // the importer may run as nobody below
  fs::create_directories(card() + "/100OK");
  fs::create_directories(card() + "/101LOCK");
  testing::WriteBytes(card() + "/100OK/IMG_0001.JPG", testing::MakeNoisyJpeg(32, 32, nullptr));
  testing::WriteBytes(card() + "/101LOCK/IMG_0002.JPG", testing::MakeNoisyJpeg(32, 32, nullptr, 2));
  fs::permissions(card() + "/101LOCK", fs::perms::none);
  fs::create_directories(save());
  fs::permissions(save(), fs::perms::all);
  auto result = Import({"--save-dir", save(), "--min-size", "0", "--sort", "0", card()}, root);
  EXPECT_EQ(result.status, 0) << "a folder that cannot be read is passed over: " << result.err;
  EXPECT_EQ(result.err, "エラー2\n");
  EXPECT_TRUE(fs::exists(save() + "/" + FilesUnder(save()).at(0)));

  fs::permissions(card() + "/101LOCK", fs::perms::all);
  fs::permissions(card() + "/101LOCK/IMG_0002.JPG", fs::perms::none);
  result = Import({"--save-dir", save(), "--min-size", "0", "--sort", "0", card()}, root);
  EXPECT_EQ(result.status, 1);
  EXPECT_NE(result.err.find("エラー5"), std::string::npos) << result.err;
  EXPECT_EQ(FilesUnder(save()).size(), 1u);
}

TEST_F(ImportFaultsTest, HostileMakersAndModelsStayInsideTheSaveFolder) {
  const char* names[] = {"../../x", "a/b", "..", ".", "ctl\x01\x1f\x7f", "back\\slash", "/abs"};
  int i = 0;
  for (const char* name : names) {
    ExifFields f{true, name, name, 1, "2006:01:02 03:04:0" + std::to_string(i)};
    testing::WriteBytes(card() + "/IMG_000" + std::to_string(i) + ".JPG",
                        testing::MakeJpeg(16, 16, &f, i));
    ++i;
  }
  const auto result = Import({"--save-dir", save(), "--min-size", "0", "--dir-format", "%M\\%C",
                              "--filename-format", "%M-%C-@s", card()});
  ASSERT_EQ(result.status, 0) << result.err;
  const auto files = FilesUnder(save());
  EXPECT_EQ(files.size(), std::size(names));
  for (const auto& file : files) {
    const fs::path full = fs::weakly_canonical(fs::path(save()) / file);
    EXPECT_EQ(full.string().rfind(fs::canonical(save()).string() + "/", 0), 0u) << file;
    EXPECT_EQ(std::count(file.begin(), file.end(), '/'), 2) << "two folder levels: " << file;
  }
  std::vector<std::string> top;
  for (const auto& entry : fs::directory_iterator(dir.path()))
    top.push_back(entry.path().filename().string());
  std::sort(top.begin(), top.end());
  EXPECT_EQ(top, (std::vector<std::string>{"card", "config", "home", "save"}));
}

}  // namespace
}  // namespace lumidrop
