/*
 * Starts the real desktop program as a child process and judges it from outside, by its lock file,
 * exit status and output. The tests that start it successfully wait for the lock to appear before
 * they send a signal or start another instance, since the lock shows how far the start has come.
 * The others take the display away and expect a short message and status 1. Settings and home
 * folders lie in a temporary folder made for each test.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "support/child_process.h"
#include "support/test_pictures.h"

namespace lumidrop {
namespace {

namespace fs = std::filesystem;

// Reads the first three fields of /proc/PID/stat, such as "42 (name) S"; the name is taken as one
// word, so it must hold no space. A process that has ended but not been waited for keeps its entry
// with state Z, which counts as ended. With no entry the reads fail and the answer is false.
bool StillRunning(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string pidText, name, state;
  stat >> pidText >> name >> state;
  return stat && state != "Z";
}

// Looks at once and then every 20 ms, 500 times in all, so it gives up after about ten seconds.
// False means the time ran out.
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
  // A runtime folder is meant to be open to its owner alone, and create_directories leaves the
  // mode to the umask.
  fs::permissions(dir / "runtime", fs::perms::owner_all);
  const std::map<std::string, std::string> env = {{"QT_QPA_PLATFORM", "offscreen"},
                                                  {"XDG_RUNTIME_DIR", dir.str() + "/runtime"},
                                                  {"XDG_CONFIG_HOME", dir.str() + "/config"},
                                                  {"HOME", dir.str()}};
  const fs::path lock = dir / "runtime/LumidropApplication.lock";

  testing::ChildProcess first({LUMIDROP_BINARY}, env, dir.str());
  ASSERT_TRUE(WaitFor([&] { return fs::exists(lock); })) << "the first instance takes the lock";

  // The second start has to end by itself, quietly and with success, and leave the first one
  // running.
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
  // The lock appears while the program is still starting; the pause gives an instance that would
  // quit soon afterwards the time to do so.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_TRUE(StillRunning(third.pid()));
  // Killed outright, it leaves its lock behind; the next start takes it over.
  ::kill(third.pid(), SIGKILL);
  // Waits until the killed process is gone, so that the fourth start meets a lock without a living
  // owner.
  third.Wait();
  ASSERT_TRUE(fs::exists(lock));
  testing::ChildProcess fourth({LUMIDROP_BINARY}, env, dir.str());
  // The old lock file is already there, so waiting for it to appear would prove nothing; a fixed
  // pause is used instead.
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
  // Taken before the signal, so the limit of two seconds covers the whole way from the signal to
  // the end of the process.
  const auto sent = std::chrono::steady_clock::now();
  ::kill(program.pid(), SIGTERM);
  EXPECT_EQ(program.Wait(), 0) << program.err();
  EXPECT_LT(std::chrono::steady_clock::now() - sent, std::chrono::milliseconds(2000))
      << "the splash does not hold the end back";
  EXPECT_FALSE(fs::exists(lock)) << "the lock is given back";
}

// Where the program keeps its lock when XDG_RUNTIME_DIR is unset: the session's folder, else
// a private folder in the user's cache.
fs::path FallbackRuntimeFolder(const fs::path& home) {
  const fs::path session = "/run/user/" + std::to_string(::getuid());
  struct stat st;
  // lstat does not follow a link, so a link fails the folder test even when its target would pass.
  // The mask refuses rights for group or others: 0700 leaves 0, while 0750 leaves 050.
  if (::lstat(session.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid() &&
      (st.st_mode & 077) == 0)
    return session;
  return home / ".cache/lumidrop-runtime";
}

// Which folder is expected depends on the machine, so the test works out the same choice first.
// The last part, with a foreign or linked cache folder, needs root for the change of owner and
// runs only when there is no session folder.
TEST(LumidropProgram, WithoutXdgRuntimeDirItIsStillOneInstanceInAPrivateFolder) {
  testing::TempDir dir;
  fs::create_directories(dir / "config/Quillet");
  testing::WriteText(dir / "config/Quillet/Lumidrop.conf",
                     "[General]\nShowSplash=0\nWatchDrive=0\n");
  fs::create_directories(dir / "tmp");
  const std::map<std::string, std::string> env = {{"QT_QPA_PLATFORM", "offscreen"},
                                                  {"TMPDIR", dir.str() + "/tmp"},
                                                  {"XDG_CONFIG_HOME", dir.str() + "/config"},
                                                  {"HOME", dir.str()}};
  // The env map can only set variables; env -u takes this one away from what the program would
  // inherit.
  const std::vector<std::string> start = {"/usr/bin/env", "-u", "XDG_RUNTIME_DIR", LUMIDROP_BINARY};
  const fs::path folder = FallbackRuntimeFolder(dir.path());
  // Another local user may have made the old fixed name in the shared temporary folder first:
  // it is not looked at.
  const fs::path squatted = dir / "tmp" / ("lumidrop-" + std::to_string(::getuid()));
  fs::create_directories(squatted);
  if (::geteuid() == 0) {
    ASSERT_EQ(::chown(squatted.c_str(), 65534, 65534), 0);
  }
  const fs::path lock = folder / "LumidropApplication.lock";
  // The session folder is the real one of the user running the tests, so a lock there belongs to
  // an instance that must not be disturbed. The cache folder lies in the temporary folder and
  // cannot hold a lock yet.
  if (folder.string().rfind("/run/user/", 0) == 0 && fs::exists(lock))
    GTEST_SKIP() << "a Lumidrop of this user runs in " << folder;

  testing::ChildProcess first(start, env, dir.str());
  ASSERT_TRUE(WaitFor([&] { return fs::exists(lock); })) << "the lock is in " << folder;
  struct stat st;
  ASSERT_EQ(::stat(folder.c_str(), &st), 0);
  // The mask drops the file type bits, leaving the permissions: full rights for the owner and none
  // for others.
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  const auto second = testing::RunProcess(start, env, dir.str());
  EXPECT_EQ(second.status, 0) << second.err;
  EXPECT_TRUE(StillRunning(first.pid()));
  ::kill(first.pid(), SIGTERM);
  EXPECT_EQ(first.Wait(), 0);

  // A cache folder of that name that is not this user's own, or a link, is never used: a folder
  // of a name nobody can guess is made instead, and the program starts.
  if (::geteuid() != 0 || folder.string().rfind("/run/user/", 0) == 0)
    return;
  // The first round has a real folder with the right mode but another owner. The second has a link
  // to a folder with the right owner and mode, so only its being a link can rule it out.
  for (const bool asLink : {false, true}) {
    // Clears what the round before left under this name; a link would be removed without its
    // target.
    fs::remove_all(folder);
    if (asLink) {
      fs::create_directories(dir / "elsewhere");
      fs::permissions(dir / "elsewhere", fs::perms::owner_all);
      fs::create_directory_symlink(dir / "elsewhere", folder);
    } else {
      fs::create_directories(folder);
      fs::permissions(folder, fs::perms::owner_all);
      ASSERT_EQ(::chown(folder.c_str(), 65534, 65534), 0);
    }
    testing::ChildProcess elsewhere(start, env, dir.str());
    // The new folder's name is not known beforehand, so any folder with the prefix that holds a
    // lock will do, except the one made above.
    ASSERT_TRUE(WaitFor([&] {
      for (const auto& entry : fs::directory_iterator(dir / "tmp"))
        if (entry.path().filename().string().rfind("lumidrop-", 0) == 0 &&
            entry.path() != squatted && fs::exists(entry.path() / "LumidropApplication.lock"))
          return true;
      return false;
    })) << asLink;
    // This looks through the link too, so a lock put in its target would be found.
    EXPECT_FALSE(fs::exists(folder / "LumidropApplication.lock")) << asLink;
    ::kill(elsewhere.pid(), SIGTERM);
    // It has to end before the next round, or its lock could satisfy the search there.
    EXPECT_EQ(elsewhere.Wait(), 0);
    EXPECT_FALSE(fs::exists(dir / "elsewhere/LumidropApplication.lock"));
  }
}

// With the Wayland and Qt platform variables removed, the start depends on DISPLAY, which names a
// display number where no server is expected. The whole error text is compared, so a further line
// from Qt would fail the test.
TEST(LumidropProgram, AnUnreachableDisplayIsOneLineAndStatusOne) {
  testing::TempDir dir;
  const auto result = testing::RunProcess(
      {"/usr/bin/env", "-u", "WAYLAND_DISPLAY", "-u", "QT_QPA_PLATFORM", LUMIDROP_BINARY},
      {{"DISPLAY", ":250"}, {"XDG_RUNTIME_DIR", dir.str()}, {"HOME", dir.str()}}, dir.str());
  EXPECT_EQ(result.status, 1) << "no abort, no core dump";
  EXPECT_EQ(result.err,
            "lumidrop: ディスプレイ :250 に接続できません. ウインドウなしで取り込むには "
            "lumidrop-import を使ってください.\n");
}

// A Wayland session without Qt's Wayland plugin: the package to install is named, never an
// empty display.
TEST(LumidropProgram, AWaylandSessionWithoutQtsPluginNamesThePackage) {
  if (fs::exists("/usr/lib/x86_64-linux-gnu/qt6/plugins/platforms/libqwayland-generic.so"))
    GTEST_SKIP() << "Qt's Wayland plugin is installed here";
  testing::TempDir dir;
  const auto result = testing::RunProcess(
      {"/usr/bin/env", "-u", "DISPLAY", "-u", "QT_QPA_PLATFORM", LUMIDROP_BINARY},
      {{"WAYLAND_DISPLAY", "wayland-9"}, {"XDG_RUNTIME_DIR", dir.str()}, {"HOME", dir.str()}},
      dir.str());
  EXPECT_EQ(result.status, 1);
  EXPECT_NE(result.err.find("qt6-wayland"), std::string::npos) << result.err;
  // One newline means the message is a single line, with nothing from Qt around it.
  EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
}

// Neither kind of display is named here, unlike in the tests above, so the message has no display
// to report and points to the importer that works without windows.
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
