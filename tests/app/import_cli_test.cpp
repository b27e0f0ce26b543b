#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QSettings>
#include <atomic>
#include <fstream>
#include <thread>

#include "support/child_process.h"
#include "support/test_pictures.h"

namespace lumidrop {
namespace {

namespace fs = std::filesystem;

// lumidrop-import run for real, with a fresh home and settings folder.
class ImportCliTest : public ::testing::Test {
 protected:
  ImportCliTest() { fs::create_directories(card()); }
  std::string card() const { return dir.str() + "/card/DCIM"; }
  std::string save() const { return dir.str() + "/save"; }
  std::map<std::string, std::string> Env() const {
    return {
        {"HOME", dir.str() + "/home"}, {"XDG_CONFIG_HOME", dir.str() + "/config"}, {"TZ", "UTC"}};
  }
  testing::ProcessResult Import(std::vector<std::string> args, const std::string& cwd = "") {
    args.insert(args.begin(), LUMIDROP_IMPORT_BINARY);
    return testing::RunProcess(args, Env(), cwd.empty() ? dir.str() : cwd);
  }
  // The user's database, shared by both programs.
  fs::path Database() const {
    return dir / "home/.local/share/Quillet/Lumidrop/MakerAndCameraDB.txt";
  }
  void Picture(const std::string& relative, const std::string& date) {
    testing::ExifFields f{true, "Canon", "Canon PowerShot A85", 1, date};
    fs::create_directories(fs::path(card() + "/" + relative).parent_path());
    testing::WriteBytes(card() + "/" + relative, testing::MakeJpeg(64, 48, &f));
  }

  testing::TempDir dir;
};

TEST_F(ImportCliTest, BrokenSettingsFileIsKeptAndNamedOnStandardError) {
  Picture("100CANON/IMG_0001.JPG", "2006:01:02 03:04:05");
  const std::string conf = dir.str() + "/config/Quillet/Lumidrop.conf";
  fs::create_directories(fs::path(conf).parent_path());
  testing::WriteText(conf, "[General\nSaveDir=/elsewhere\n");
  const auto result = Import({"--save-dir", save(), card()});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_NE(result.err.find("設定ファイル " + conf + " を読み取れないため"), std::string::npos)
      << result.err;
  EXPECT_NE(result.err.find(conf + ".broken"), std::string::npos);
  const auto kept = testing::ReadBytes(conf + ".broken");
  EXPECT_EQ(std::string(kept.begin(), kept.end()), "[General\nSaveDir=/elsewhere\n");
}

TEST_F(ImportCliTest, CameraCardBecomesTheDatedTree) {
  Picture("100CANON/IMG_0001.JPG", "2006:01:02 03:04:05");
  const std::string movie = card() + "/100CANON/MVI_0002.MOV";
  testing::WriteBytes(movie, std::vector<std::uint8_t>(60 * 1024, 9));
  const struct timespec times[2] = {{0, UTIME_OMIT}, {1136171045, 0}};  // 2006-01-02 03:04:05 UTC
  ::utimensat(AT_FDCWD, movie.c_str(), times, 0);
  testing::WriteText(card() + "/100CANON/CANONMSC.CTG", "camera catalog");
  Picture(".trash/IMG_0009.JPG", "2007:01:01 00:00:00");

  const auto result = Import({"--save-dir", save(), "--min-size", "0", card()});
  ASSERT_EQ(result.status, 0) << result.err;
  const std::string day = save() + "/2006年/2006年01月/2006-01-02/";
  EXPECT_TRUE(fs::exists(day + "2006-01-02_03-04-05.JPG"));
  EXPECT_TRUE(fs::exists(day + "2006-01-02_03-04-05.MOV"));
  EXPECT_FALSE(fs::exists(save() + "/2007年"));
  EXPECT_EQ(std::distance(fs::directory_iterator(day), fs::directory_iterator()), 2);

  std::vector<std::string> lines;
  std::istringstream out(result.out);
  for (std::string line; std::getline(out, line);) lines.push_back(line);
  ASSERT_EQ(lines.size(), 8u) << result.out;
  EXPECT_EQ(lines[0], "画像ファイルの転送を開始します.");
  EXPECT_EQ(lines[1], "2 の転送対象ファイルがあります.");
  EXPECT_EQ(lines[2].rfind("ファイル転送  " + card() + "/100CANON/", 0), 0u);
  EXPECT_EQ(lines[3], "ファイルの転送に成功しました.");
  EXPECT_EQ(lines[6], "2 中 2 のファイルを転送しました.");
  EXPECT_EQ(lines[7], "2 中 0 のファイルの転送をスキップしました.");

  // The first start stored the defaults; the options of the run were not stored.
  QSettings stored(QString::fromStdString(dir.str() + "/config/Quillet/Lumidrop.conf"),
                   QSettings::IniFormat);
  EXPECT_EQ(stored.value("MinFileSize").toInt(), 50);
  EXPECT_EQ(stored.value("SaveDir").toString().toStdString(), dir.str() + "/home/Pictures");

  // The same card again: everything is already there.
  const auto again = Import({"--save-dir", save(), "--min-size", "0", card()});
  EXPECT_EQ(again.status, 0);
  EXPECT_NE(again.out.find("2 中 2 のファイルの転送をスキップしました."), std::string::npos);
}

TEST_F(ImportCliTest, NewMakerAndModelAreFiledUnderTheirEnteredNamesAndKept) {
  Picture("100CANON/IMG_0001.JPG", "2006:01:02 03:04:05");
  Picture("100CANON/IMG_0002.JPG", "2006:01:02 03:04:06");
  const auto result = Import({"--save-dir", save(), "--min-size", "0", "--dir-format", "%M\\%C",
                              "--filename-format", "%C_@h@m@s", card()});
  ASSERT_EQ(result.status, 0) << result.err;
  // Without a terminal the names found in the pictures are taken as they are.
  EXPECT_TRUE(fs::exists(save() + "/Canon/Canon PowerShot A85/Canon PowerShot A85_030405.JPG"));
  EXPECT_TRUE(fs::exists(save() + "/Canon/Canon PowerShot A85/Canon PowerShot A85_030406.JPG"));
  const auto db = testing::ReadBytes(Database());
  const std::string text(db.begin(), db.end());
  EXPECT_NE(text.find("Makers\r\n\r\n"), std::string::npos);
  EXPECT_NE(text.find("\"Canon\",\t\"Canon\"\r\n"), std::string::npos);
  EXPECT_NE(text.find("\"Canon PowerShot A85\",\t\"Canon PowerShot A85\"\r\n"), std::string::npos);
  EXPECT_EQ(text.find("A85\",\t", text.find("A85\",\t") + 1), std::string::npos) << "one entry";

  // An edited entry is used by the next import.
  std::string edited = text;
  edited.replace(edited.find("\"Canon PowerShot A85\"\r"), 22, "\"A85\"\r");
  testing::WriteText(Database(), edited);
  Picture("101CANON/IMG_0003.JPG", "2006:01:02 03:04:07");
  ASSERT_EQ(Import({"--save-dir", save(), "--min-size", "0", "--dir-format", "%M\\%C",
                    "--filename-format", "%C_@h@m@s", card() + "/101CANON"})
                .status,
            0);
  EXPECT_TRUE(fs::exists(save() + "/Canon/A85/A85_030407.JPG"));
}

TEST_F(ImportCliTest, TheDatabaseIsTheUsersWhereverTheImporterStartsOrTheOneNamed) {
  Picture("100CANON/IMG_0001.JPG", "2006:01:02 03:04:05");
  // An earlier version's file in the home folder moves to the data folder once.
  fs::create_directories(dir / "home");
  testing::WriteText(
      dir / "home/MakerAndCameraDB.txt",
      "Makers\r\n\"Canon\",\t\"C\"\r\nCameras\r\n\"Canon PowerShot A85\",\t\"A85\"\r\n");
  const std::vector<std::string> args = {"--save-dir",   save(),   "--min-size",  "0",
                                         "--dir-format", "%M\\%C", "--overwrite", "2",
                                         card()};
  fs::create_directories(dir / "elsewhere");
  for (const std::string& cwd : {dir.str(), dir.str() + "/elsewhere"})
    ASSERT_EQ(Import(args, cwd).status, 0);
  EXPECT_FALSE(fs::exists(dir / "home/MakerAndCameraDB.txt"));
  EXPECT_TRUE(fs::exists(Database()));
  EXPECT_TRUE(fs::exists(save() + "/C/A85"));
  EXPECT_FALSE(fs::exists(dir / "MakerAndCameraDB.txt"));
  EXPECT_FALSE(fs::exists(dir / "elsewhere/MakerAndCameraDB.txt"));

  // --db names another file: its names are used, and new ones go there.
  testing::WriteText(dir / "other.txt", "Makers\r\n\"Canon\",\t\"Kyanon\"\r\n");
  std::vector<std::string> withDb = args;
  withDb.insert(withDb.begin(), {"--db", dir.str() + "/other.txt"});
  ASSERT_EQ(Import(withDb).status, 0);
  EXPECT_TRUE(fs::exists(save() + "/Kyanon/Canon PowerShot A85"));
  const auto other = testing::ReadBytes(dir / "other.txt");
  EXPECT_NE(std::string(other.begin(), other.end()).find("\"Canon PowerShot A85\""),
            std::string::npos);
}

// A camera clock put right for one import: every time that names a file moves, the file-time
// fallback too, across a day, a month, a year and an era; a shift that is no shift is a usage
// error that imports nothing.
TEST_F(ImportCliTest, TimeShiftMovesEveryNamingTimeForThisImportOnly) {
  struct Case {
    const char* date;  // empty: no EXIF, named by its write time (2006-01-02 03:04:05 UTC)
    const char* shift;
    const char* name;
  } cases[] = {
      {"2006:01:02 23:30:00", "+1:00", "平成18_2006-01-03_00-30-00.JPG"},
      {"2006:01:31 23:59:30", "00:00:45", "平成18_2006-02-01_00-00-15.JPG"},
      {"2007:01:01 00:10:00", "-0:20", "平成18_2006-12-31_23-50-00.JPG"},
      {"2024:02:28 23:00:00", "+24:00", "令和06_2024-02-29_23-00-00.JPG"},
      {"2019:04:30 23:30:00", "+01:00", "令和01_2019-05-01_00-30-00.JPG"},
      {"2019:05:01 00:10:00", "-0:10:01", "平成31_2019-04-30_23-59-59.JPG"},
      {"", "-8760:00", "平成17_2005-01-02_03-04-05.JPG"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shift);
    fs::remove_all(card());
    fs::remove_all(save());
    const std::string picture = card() + "/100CANON/IMG_0001.JPG";
    if (*c.date) {
      Picture("100CANON/IMG_0001.JPG", c.date);
    } else {
      fs::create_directories(card() + "/100CANON");
      testing::WriteBytes(picture, testing::MakeJpeg(64, 48, nullptr));
      const struct timespec times[2] = {{0, UTIME_OMIT}, {1136171045, 0}};
      ::utimensat(AT_FDCWD, picture.c_str(), times, 0);
    }
    const auto result =
        Import({"--save-dir", save(), "--min-size", "0", "--sort", "0", "--filename-format",
                "@G@e_@Y-@M-@D_@h-@m-@s", "--time-shift", c.shift, card()});
    ASSERT_EQ(result.status, 0) << result.out << result.err;
    EXPECT_TRUE(fs::exists(save() + "/" + c.name)) << result.out;
  }
  for (const char* bad : {"1:60", "+1", "1:2", "--", "+:30", "1:00:60", "1:00:"}) {
    SCOPED_TRACE(bad);
    fs::remove_all(save());
    const auto result =
        Import({"--save-dir", save(), "--min-size", "0", "--time-shift", bad, card()});
    EXPECT_EQ(result.status, 2);
    EXPECT_NE(result.err.find("--time-shift"), std::string::npos) << result.err;
    EXPECT_FALSE(fs::exists(save()));
  }
}

TEST_F(ImportCliTest, DeletionFollowsOnlyACleanRun) {
  Picture("100CANON/IMG_0001.JPG", "2006:01:02 03:04:05");
  testing::WriteText(card() + "/100CANON/CANONMSC.CTG", "index");
  // Without a terminal, "ask first" deletes nothing.
  auto result = Import({"--save-dir", save(), "--min-size", "0", "--delete", "1", card()});
  ASSERT_EQ(result.status, 0);
  EXPECT_TRUE(fs::exists(card() + "/100CANON/IMG_0001.JPG"));

  result = Import({"--save-dir", save(), "--min-size", "0", "--delete", "2", card()});
  ASSERT_EQ(result.status, 0);
  EXPECT_NE(result.out.find("1 中 1 のファイルの転送をスキップしました.\nファイルの削除  " +
                            card() + "/100CANON/IMG_0001.JPG\nファイルを削除しました.\n"),
            std::string::npos)
      << result.out;
  EXPECT_FALSE(fs::exists(card() + "/100CANON/IMG_0001.JPG"));
  EXPECT_TRUE(fs::exists(card() + "/100CANON/CANONMSC.CTG"));

  Picture("100CANON/IMG_0002.JPG", "2007:01:02 03:04:05");
  testing::WriteText(save() + "/2007年", "a file where a folder must go");
  result = Import({"--save-dir", save(), "--min-size", "0", "--delete", "2", card()});
  EXPECT_EQ(result.status, 1);
  EXPECT_TRUE(fs::exists(card() + "/100CANON/IMG_0002.JPG"));
  EXPECT_EQ(result.out.find("ファイルの削除"), std::string::npos);
}

// A card's file name with escape sequences, a line feed and a right-to-left override: printed
// escaped, so that it can neither rewrite the terminal nor forge a log line; the copy keeps
// the name as it is on the card.
TEST_F(ImportCliTest, AFileNameWithEscapeSequencesPrintsNone) {
  const std::string name = "IMG\x1B[2J\x1B[1;1H\nファイルを削除しました.\n\xE2\x80\xAEGPJ.JPG";
  Picture(name, "2006:01:02 03:04:05");
  const auto result =
      Import({"--save-dir", save(), "--min-size", "0", "--rename", "0", "--sort", "0", card()});
  ASSERT_EQ(result.status, 0) << result.out;
  EXPECT_TRUE(fs::exists(save() + "/" + name));
  for (const std::string& output : {result.out, result.err}) {
    EXPECT_EQ(output.find('\x1B'), std::string::npos) << output;
    EXPECT_EQ(output.find("\xE2\x80\xAE"), std::string::npos) << output;
    EXPECT_EQ(output.find("\nファイルを削除しました."), std::string::npos) << output;
  }
  EXPECT_NE(result.out.find("IMG\\x1B[2J\\x1B[1;1H\\x0Aファイルを削除しました.\\x0A\\u202EGPJ.JPG"),
            std::string::npos)
      << result.out;
}

// Two pictures of the same second in the compare mode: the first copy takes number 0 when the
// second comes, and the log says so, so that it names where every copy really is.
TEST_F(ImportCliTest, TheLogSaysWhereARenamedCopyWent) {
  Picture("100CANON/IMG_0001.JPG", "2006:01:02 03:04:05");
  testing::ExifFields other{true, "Canon", "Canon PowerShot A85", 6, "2006:01:02 03:04:05"};
  testing::WriteBytes(card() + "/100CANON/IMG_0002.JPG", testing::MakeJpeg(48, 64, &other, 7));
  const auto result =
      Import({"--save-dir", save(), "--min-size", "0", "--sort", "0", "--overwrite", "2", card()});
  ASSERT_EQ(result.status, 0) << result.out;
  const std::string plain = save() + "/2006-01-02_03-04-05.JPG";
  EXPECT_NE(result.out.find("名前の変更：同名ファイルに番号を付与  " + plain + "  -->  " + save() +
                            "/2006-01-02_03-04-05_00.JPG\n"),
            std::string::npos)
      << result.out;
  EXPECT_FALSE(fs::exists(plain));
}

TEST_F(ImportCliTest, NothingToTransferIsNoError) {
  testing::WriteText(card() + "/README.TXT", "x");
  const auto result = Import({"--save-dir", save(), card()});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err, "指定されたフォルダには転送対象のファイルが存在しませんでした.\n");
  EXPECT_EQ(result.out, "");
}

TEST_F(ImportCliTest, BadUsageAndUnreadableSourceExitWithTwo) {
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"--bogus", card()},
      {"--figure", "-1", card()},
      {"--sort", "2", card()},
      {"--min-size", "12x", card()},
      {card(), card()},
      {"--save-dir"},
      {dir.str() + "/no-such-folder"},
  };
  for (const auto& args : cases) {
    const auto result = Import(args);
    EXPECT_EQ(result.status, 2) << (args.empty() ? "" : args[0]);
    EXPECT_FALSE(result.err.empty());
    EXPECT_EQ(result.out, "");
  }
  const auto help = Import({"--help"});
  EXPECT_EQ(help.status, 0);
  for (const char* option : {"--save-dir", "--dir-format", "--filename-format", "--exts", "--sort",
                             "--rename", "--overwrite", "--figure", "--min-size"})
    EXPECT_NE(help.out.find(option), std::string::npos) << option;
}

TEST_F(ImportCliTest, FailedRunExitsWithOneAndPrintsTheErrorBoxes) {
  Picture("100CANON/IMG_0001.JPG", "2006:01:02 03:04:05");
  fs::create_directories(save());
  testing::WriteText(save() + "/2006年", "a file where a folder must go");
  const auto result = Import({"--save-dir", save(), "--min-size", "0", card()});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "エラー4\nエラー3\n");
  EXPECT_NE(result.out.find("ディレクトリの作成に失敗しました. [ " + save() +
                            "/2006年/2006年01月/2006-01-02/ ]"),
            std::string::npos);
}

// Whether one of the process's threads waits to write into a full pipe.
bool WritingIntoFullPipe(pid_t pid) {
  const fs::path tasks = "/proc/" + std::to_string(pid) + "/task";
  std::error_code error;
  for (const auto& task : fs::directory_iterator(tasks, error)) {
    std::ifstream wchan(task.path() / "wchan");
    std::string where;
    std::getline(wchan, where);
    if (where.find("pipe_write") != std::string::npos)  // "anon_pipe_write" on newer kernels
      return true;
  }
  return false;
}

// Ctrl-C and a termination signal (a logout, kill) alike: the file in hand is finished, the
// run stops and the importer exits with 130.
TEST_F(ImportCliTest, CtrlCOrSigtermFinishesTheFileInHandAndExitsWith130) {
  // The importer prints its log as it goes; left unread, the output pipe fills and holds the
  // run inside the file whose line it is printing, well before the last of many files.
  const int files = 1500;
  for (int i = 0; i < files; ++i)
    testing::WriteBytes(card() + "/IMG_" + std::to_string(10000 + i) + ".JPG",
                        testing::MakeJpeg(8, 8, nullptr, i));
  for (const int signal : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(signal);
    const std::string saveDir = save() + "-" + std::to_string(signal);
    fs::create_directories(saveDir);
    testing::ChildProcess child({LUMIDROP_IMPORT_BINARY, "--save-dir", saveDir, "--min-size", "0",
                                 "--sort", "0", "--rename", "0", card()},
                                Env(), dir.str());
    bool held = false;
    for (int i = 0; i < 6000 && !held; ++i) {
      held = WritingIntoFullPipe(child.pid());
      if (!held)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(held);
    ::kill(child.pid(), signal);
    const int status = child.Wait();
    EXPECT_EQ(status, 130) << child.err();
    const std::string& out = child.out();
    EXPECT_NE(out.find("処理がキャンセルされました."), std::string::npos);
    // Every file begun was finished: each transfer line has its success line.
    size_t begun = 0, finished = 0;
    for (size_t at = 0; (at = out.find("ファイル転送  ", at)) != std::string::npos; ++at) ++begun;
    for (size_t at = 0; (at = out.find("ファイルの転送に成功しました.", at)) != std::string::npos;
         ++at)
      ++finished;
    EXPECT_GT(begun, 0u);
    EXPECT_EQ(begun, finished);
    EXPECT_LT(begun, static_cast<size_t>(files));
    EXPECT_NE(out.find(std::to_string(files) + " 中 " + std::to_string(finished) +
                       " のファイルを転送しました."),
              std::string::npos);
    size_t saved = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(saveDir)) ++saved;
    EXPECT_EQ(saved, finished + 1);  // and the run's certificate
  }
}

}  // namespace
}  // namespace lumidrop
