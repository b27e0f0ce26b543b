#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>

#include "base/sha256.h"
#include "engine/verify/import_certificate.h"
#include "support/child_process.h"
#include "support/test_pictures.h"

namespace lumidrop {
namespace {

namespace fs = std::filesystem;

// The certificate every import writes, checked by sha256sum and by lumidrop-import --verify.
class CertificateTest : public ::testing::Test {
 protected:
  CertificateTest() {
    fs::create_directories(card());
    // Two pictures of one second (the first copy is renamed when the second comes) and one to
    // turn upright, whose copy holds other bytes than its source.
    Picture("IMG_0001.JPG", "2006:01:02 03:04:05", 1, 1);
    Picture("IMG_0002.JPG", "2006:01:02 03:04:05", 1, 2);
    Picture("IMG_0003.JPG", "2006:01:02 03:04:06", 6, 3);
  }
  std::string card() const { return dir.str() + "/card"; }
  std::string save() const { return dir.str() + "/save"; }
  testing::ProcessResult Run(std::vector<std::string> args, const std::string& cwd = "") {
    const std::map<std::string, std::string> env = {
        {"HOME", dir.str() + "/home"}, {"XDG_CONFIG_HOME", dir.str() + "/config"}, {"TZ", "UTC"}};
    return testing::RunProcess(args, env, cwd.empty() ? dir.str() : cwd);
  }
  testing::ProcessResult Import() {
    return Run({LUMIDROP_IMPORT_BINARY, "--save-dir", save(), "--min-size", "0", "--rotate", "1",
                "--overwrite", "2", card()});
  }
  void Picture(const std::string& name, const std::string& date, int orientation, int seed) {
    testing::ExifFields f{true, "Canon", "Canon PowerShot A85",
                          static_cast<std::uint16_t>(orientation), date};
    testing::WriteBytes(card() + "/" + name, testing::MakeJpeg(64, 48, &f, seed, false, true));
  }
  std::vector<fs::path> Certificates() const {
    std::vector<fs::path> found;
    if (fs::exists(save() + "/.lumidrop"))
      for (const auto& entry : fs::directory_iterator(save() + "/.lumidrop"))
        found.push_back(entry.path());
    return found;
  }

  testing::TempDir dir;
};

TEST_F(CertificateTest, Sha256sumChecksTheCertificateOfAnImport) {
  const auto result = Import();
  ASSERT_EQ(result.status, 0) << result.err;
  ASSERT_NE(result.out.find("名前の変更"), std::string::npos) << result.out;
  const auto certificates = Certificates();
  ASSERT_EQ(certificates.size(), 1u);
  EXPECT_TRUE(
      std::regex_match(certificates[0].filename().string(), std::regex(R"(\d{8}-\d{6}\.sha256)")));
  std::ifstream in(certificates[0]);
  int lines = 0;
  for (std::string line; std::getline(in, line);) ++lines;
  EXPECT_EQ(lines, 3);
  const auto checked =
      Run({"/usr/bin/sha256sum", "--check", "--strict", certificates[0].string()}, save());
  EXPECT_EQ(checked.status, 0) << checked.out << checked.err;

  // The same card again adds no file and no certificate.
  ASSERT_EQ(Import().status, 0);
  EXPECT_EQ(Certificates().size(), 1u);
}

// Every file of the save folder in the backup folder under the same path (certificates
// aside).
std::map<std::string, std::string> TreeOf(const std::string& root) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(root))
    if (entry.is_regular_file() && entry.path().string().find("/.lumidrop/") == std::string::npos) {
      const auto bytes = testing::ReadBytes(entry.path());
      files[fs::relative(entry.path(), root).string()] = std::string(bytes.begin(), bytes.end());
    }
  return files;
}

// With a backup folder the card is cleared only of files both copies hold; the backup has its
// own certificate, which sha256sum and --verify check; a backup that cannot be made keeps the
// card file and fails the run.
TEST_F(CertificateTest, ABackupFolderHoldsTheSameFilesBeforeTheCardIsCleared) {
  const std::string backup = dir.str() + "/backup";
  const auto result =
      Run({LUMIDROP_IMPORT_BINARY, "--save-dir", save(), "--backup-dir", backup, "--min-size", "0",
           "--rotate", "1", "--overwrite", "2", "--delete", "2", card()});
  ASSERT_EQ(result.status, 0) << result.out << result.err;
  EXPECT_NE(result.out.find("3 中 3 のファイルをバックアップしました."), std::string::npos);
  EXPECT_TRUE(fs::is_empty(card()));
  const auto saved = TreeOf(save());
  EXPECT_EQ(saved.size(), 3u);
  EXPECT_EQ(TreeOf(backup), saved);
  ASSERT_EQ(std::distance(fs::directory_iterator(backup + "/.lumidrop"), fs::directory_iterator()),
            1);
  const fs::path certificate = fs::directory_iterator(backup + "/.lumidrop")->path();
  EXPECT_EQ(Run({"/usr/bin/sha256sum", "--check", "--strict", certificate.string()}, backup).status,
            0);
  EXPECT_EQ(Run({LUMIDROP_IMPORT_BINARY, "--verify", backup}).status, 0);

  // The backup holds other bytes under the next picture's name: that picture stays on the card.
  Picture("IMG_0004.JPG", "2006:01:02 03:04:07", 1, 4);
  const std::string taken = saved.begin()->first;
  const std::string next =
      taken.substr(0, taken.rfind('/') + 1) + "2006-01-02_03-04-07.JPG";  // the same folder
  testing::WriteText(backup + "/" + next, "another picture");
  const auto failed = Run({LUMIDROP_IMPORT_BINARY, "--save-dir", save(), "--backup-dir", backup,
                           "--min-size", "0", "--overwrite", "2", "--delete", "2", card()});
  EXPECT_EQ(failed.status, 1) << failed.out;
  EXPECT_NE(failed.out.find("バックアップ先に内容の異なる同名ファイルがあるため"),
            std::string::npos)
      << failed.out;
  EXPECT_TRUE(fs::exists(card() + "/IMG_0004.JPG"));
  EXPECT_TRUE(fs::exists(save() + "/" + next));
}

TEST_F(CertificateTest, VerifyFindsAFlippedByteAndAMissingFile) {
  ASSERT_EQ(Import().status, 0);
  const auto clean = Run({LUMIDROP_IMPORT_BINARY, "--verify", save()});
  EXPECT_EQ(clean.status, 0) << clean.err;
  EXPECT_NE(clean.out.find("3 件のファイルを検査しました. 見つからないファイル 0 件, "
                           "内容が変わったファイル 0 件."),
            std::string::npos)
      << clean.out;

  const std::string day = "2006年/2006年01月/2006-01-02/";
  const fs::path flipped = save() + "/" + day + "2006-01-02_03-04-06.JPG";
  auto bytes = testing::ReadBytes(flipped);
  bytes[bytes.size() / 2] ^= 0x01;
  testing::WriteBytes(flipped, bytes);
  std::vector<std::string> pictures;
  for (const auto& entry : fs::directory_iterator(save() + "/" + day))
    pictures.push_back(entry.path().filename().string());
  std::sort(pictures.begin(), pictures.end());
  fs::remove(save() + "/" + day + pictures[0]);

  const auto damaged = Run({LUMIDROP_IMPORT_BINARY, "--verify", save()});
  EXPECT_EQ(damaged.status, 1);
  EXPECT_NE(damaged.out.find("見つかりません: " + day + pictures[0] + "\n"), std::string::npos)
      << damaged.out;
  EXPECT_NE(damaged.out.find("内容が変わっています: " + day + "2006-01-02_03-04-06.JPG\n"),
            std::string::npos)
      << damaged.out;

  const auto nothing = Run({LUMIDROP_IMPORT_BINARY, "--verify", card()});
  EXPECT_EQ(nothing.status, 1);
  EXPECT_NE(nothing.err.find("検査の記録がありません"), std::string::npos);
}

// A certificate is outside input: a line of 100 MB is refused without being held, a link in
// the save folder that leads out of it vouches for nothing, and a name with a line break and
// a terminal escape is printed escaped, so no report line can be forged.
TEST_F(CertificateTest, VerifyStaysInTheSaveFolderAndBoundedByItsLines) {
  ASSERT_EQ(Import().status, 0);
  testing::WriteText(dir / "outside.JPG", "not a picture of this import");
  fs::create_symlink(dir / "outside.JPG", save() + "/link.JPG");
  {
    std::ofstream extra(save() + "/.lumidrop/20990101-000000.sha256", std::ios::binary);
    extra << std::string(64, 'a') << "  " << std::string(100 << 20, 'x') << "\n";
    extra << CertificateLine(Sha256OfFile((dir / "outside.JPG").string()), "link.JPG") << "\n";
    extra << CertificateLine(std::string(64, 'b'), "IMG\x1b[2J\nforged: everything matches.JPG")
          << "\n";
  }
  testing::ChildProcess verify({LUMIDROP_IMPORT_BINARY, "--verify", save()},
                               {{"HOME", dir.str() + "/home"}, {"TZ", "UTC"}}, dir.str());
  EXPECT_EQ(verify.Wait(), 1);
  EXPECT_NE(verify.out().find("見つかりません: link.JPG\n"), std::string::npos) << verify.out();
  EXPECT_NE(verify.out().find("見つかりません: IMG\\x1B[2J\\x0Aforged"), std::string::npos)
      << verify.out();
  EXPECT_EQ(verify.out().find('\x1b'), std::string::npos);
  EXPECT_EQ(verify.out().find("\nforged"), std::string::npos);
  EXPECT_NE(verify.err().find("記録のうち 1 行は読めませんでした."), std::string::npos)
      << verify.err();
  // The 100 MB line was never held whole.
  if (testing::MeasuresMemory()) {
    EXPECT_LT(verify.peakMemoryKb(), 100 * 1024);
  }
}

}  // namespace
}  // namespace lumidrop
