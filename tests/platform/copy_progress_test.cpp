#include <gtest/gtest.h>

#include <atomic>

#include "base/file_ops.h"
#include "base/sha256.h"
#include "support/test_pictures.h"

namespace lumidrop {
namespace {

// A large copy tells its progress as it goes to the scope of its thread, through the kernel
// copy and through a buffer (with a digest) alike; an inner scope hands the count back when it
// ends, and without a scope nothing is counted.
TEST(CopyProgress, ALargeCopyCountsItsBytesInTheScopeOfItsThread) {
  testing::TempDir dir;
  std::vector<std::uint8_t> bytes(40u << 20);
  for (size_t i = 0; i < bytes.size(); i += 4096) bytes[i] = static_cast<std::uint8_t>(i >> 12);
  testing::WriteBytes(dir.path() / "movie.MOV", bytes);
  const std::string source = dir.str() + "/movie.MOV";

  std::atomic<std::uint64_t> outer{0}, inner{0};
  {
    const CopyProgressScope counting(outer);
    ASSERT_FALSE(CopyFileReplacing(source, dir.str() + "/kernel.MOV"));
    EXPECT_EQ(outer, bytes.size());
    {
      const CopyProgressScope nested(inner);
      Sha256 digest;
      ASSERT_FALSE(CopyFileReplacing(source, dir.str() + "/buffer.MOV", nullptr, true, &digest));
    }
    EXPECT_EQ(inner, bytes.size());
    ASSERT_FALSE(CopyFileReplacing(source, dir.str() + "/again.MOV"));
    EXPECT_EQ(outer, 2 * bytes.size());
  }
  ASSERT_FALSE(CopyFileReplacing(source, dir.str() + "/unseen.MOV"));
  EXPECT_EQ(outer, 2 * bytes.size());
  EXPECT_EQ(testing::ReadBytes(dir.path() / "buffer.MOV"), bytes);
}

}  // namespace
}  // namespace lumidrop
