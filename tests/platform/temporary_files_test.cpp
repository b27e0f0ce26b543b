// The hidden files a copy is written to before it gets its name, with another import's
// clean-up of left-over ones running all the while.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <filesystem>
#include <thread>

#include "base/file_ops.h"
#include "support/test_pictures.h"

namespace lumidrop {
namespace {

namespace fs = std::filesystem;

// A card file keeps its old time on its copy, which is written before the copy is renamed to
// its name: until then the hidden file must stay locked, or a clean-up takes it for one that a
// killed import left behind a minute ago or more.
TEST(TemporaryFiles, ACopyInHandIsNeverTakenForALeftOverOne) {
  testing::TempDir dir;
  const std::string source = (dir / "IMG_0001.JPG").string();
  testing::WriteBytes(source, std::vector<std::uint8_t>(16384, 7));
  const struct timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, source.c_str(), old, 0), 0);
  const std::string save = (dir / "save").string();
  fs::create_directories(save);

  std::atomic<bool> done{false};
  std::atomic<int> removed{0};
  std::thread cleanUp([&] {
    while (!done.load()) removed += RemoveStaleTemporaries(save);
  });
  constexpr int kCopies = 300;
  int failed = 0;
  for (int i = 0; i < kCopies; ++i)
    failed += CopyFileReplacing(source, save + "/" + std::to_string(i) + ".JPG") ? 1 : 0;
  done = true;
  cleanUp.join();
  EXPECT_EQ(failed, 0);
  EXPECT_EQ(removed.load(), 0);
  int copies = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(save)) ++copies;
  EXPECT_EQ(copies, kCopies);
}

}  // namespace
}  // namespace lumidrop
