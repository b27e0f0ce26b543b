#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "support/child_process.h"
#include "support/test_pictures.h"

namespace lumidrop {
namespace {

namespace fs = std::filesystem;

bool StillRunning(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string pidText, name, state;
  stat >> pidText >> name >> state;
  return stat && state != "Z";
}

bool WaitFor(const std::function<bool()>& condition) {
  for (int i = 0; i < 500; ++i) {
    if (condition())
      return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

TEST(LumidropProgram, OneInstancePerUserAndSigtermEndsItCleanly) {
  testing::TempDir dir;
  fs::create_directories(dir / "config/Quillet");
  testing::WriteText(dir / "config/Quillet/Lumidrop.conf",
                     "[General]\nShowSplash=0\nWatchDrive=0\n");
  fs::create_directories(dir / "runtime");
  fs::permissions(dir / "runtime", fs::perms::owner_all);
  const std::map<std::string, std::string> env = {{"QT_QPA_PLATFORM", "offscreen"},
                                                  {"XDG_RUNTIME_DIR", dir.str() + "/runtime"},
                                                  {"XDG_CONFIG_HOME", dir.str() + "/config"},
                                                  {"HOME", dir.str()}};
  const fs::path lock = dir / "runtime/LumidropApplication.lock";

  testing::ChildProcess first({LUMIDROP_BINARY}, env, dir.str());
  ASSERT_TRUE(WaitFor([&] { return fs::exists(lock); })) << "the first instance takes the lock";

  const auto second = testing::RunProcess({LUMIDROP_BINARY}, env, dir.str());
  EXPECT_EQ(second.status, 0);
  EXPECT_EQ(second.out, "");
  EXPECT_EQ(second.err, "");
  EXPECT_TRUE(StillRunning(first.pid()));

  ::kill(first.pid(), SIGTERM);
  EXPECT_EQ(first.Wait(), 0);
  EXPECT_FALSE(fs::exists(lock)) << "the lock is given back";

  testing::ChildProcess third({LUMIDROP_BINARY}, env, dir.str());
  ASSERT_TRUE(WaitFor([&] { return fs::exists(lock); }));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_TRUE(StillRunning(third.pid()));
  // Killed outright, it leaves its lock behind; the next start takes it over.
  ::kill(third.pid(), SIGKILL);
  third.Wait();
  ASSERT_TRUE(fs::exists(lock));
  testing::ChildProcess fourth({LUMIDROP_BINARY}, env, dir.str());
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  EXPECT_TRUE(StillRunning(fourth.pid()));
  ::kill(fourth.pid(), SIGTERM);
  EXPECT_EQ(fourth.Wait(), 0);
}

TEST(LumidropProgram, SigtermDuringTheSplashEndsItAtOnceAndGivesTheLockBack) {
  testing::TempDir dir;
  fs::create_directories(dir / "config/Quillet");
  testing::WriteText(dir / "config/Quillet/Lumidrop.conf", "[General]\nShowSplash=1\n");
  fs::create_directories(dir / "runtime");
  fs::permissions(dir / "runtime", fs::perms::owner_all);
  const std::map<std::string, std::string> env = {{"QT_QPA_PLATFORM", "offscreen"},
                                                  {"XDG_RUNTIME_DIR", dir.str() + "/runtime"},
                                                  {"XDG_CONFIG_HOME", dir.str() + "/config"},
                                                  {"HOME", dir.str()}};
  const fs::path lock = dir / "runtime/LumidropApplication.lock";
  testing::ChildProcess program({LUMIDROP_BINARY}, env, dir.str());
  ASSERT_TRUE(WaitFor([&] { return fs::exists(lock); }));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));  // the splash is up
  const auto sent = std::chrono::steady_clock::now();
  ::kill(program.pid(), SIGTERM);
  EXPECT_EQ(program.Wait(), 0) << program.err();
  EXPECT_LT(std::chrono::steady_clock::now() - sent, std::chrono::milliseconds(2000))
      << "the splash does not hold the end back";
  EXPECT_FALSE(fs::exists(lock)) << "the lock is given back";
}

TEST(LumidropProgram, WithoutADesktopItSaysSoAndNamesTheImporter) {
  testing::TempDir dir;
  const auto result = testing::RunProcess({"/usr/bin/env", "-u", "DISPLAY", "-u", "WAYLAND_DISPLAY",
                                           "-u", "QT_QPA_PLATFORM", LUMIDROP_BINARY},
                                          {{"XDG_RUNTIME_DIR", dir.str()}}, dir.str());
  EXPECT_EQ(result.status, 1);
  EXPECT_NE(result.err.find("lumidrop-import"), std::string::npos) << result.err;
  EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1);
}

}  // namespace
}  // namespace lumidrop
