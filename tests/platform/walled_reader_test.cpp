// The walled reader against a helper that crashes, hangs or eats memory: the asking program
// gets no answer for that file, goes on, and the next file is answered by a new helper.
#include "base/walled_reader.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>

#include "support/test_pictures.h"

namespace lumidrop {
namespace {

class WalledReaderTest : public ::testing::Test {
 protected:
  // The answer to a file holding text.
  std::optional<std::string> AskAbout(WalledReader& reader, const std::string& text) {
    testing::WriteText(dir / "request", text);
    const int fd = ::open((dir / "request").c_str(), O_RDONLY | O_CLOEXEC);
    auto answer = reader.Ask(fd);
    ::close(fd);
    return answer;
  }
  testing::TempDir dir;
};

TEST_F(WalledReaderTest, AHelperThatFailsIsReplacedAndTheNextFileIsAnswered) {
  WalledReader reader(LUMIDROP_MISBEHAVING_READER, std::chrono::milliseconds(1500));
  EXPECT_EQ(AskAbout(reader, "one"), "read:one");
  EXPECT_EQ(AskAbout(reader, "two"), "read:two");
  EXPECT_EQ(reader.starts(), 1) << "one long-lived helper";
  for (const char* failure : {"crash", "hang"}) {
    SCOPED_TRACE(failure);
    const auto before = std::chrono::steady_clock::now();
    EXPECT_EQ(AskAbout(reader, failure), std::nullopt);
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(10));
    EXPECT_EQ(AskAbout(reader, "after"), "read:after");
  }
  EXPECT_EQ(reader.starts(), 3);
}

TEST_F(WalledReaderTest, AHelperThatCannotBeStartedGivesNoAnswers) {
  WalledReader reader((dir / "no-such-helper").string(), std::chrono::milliseconds(500));
  EXPECT_EQ(AskAbout(reader, "one"), std::nullopt);
  EXPECT_EQ(AskAbout(reader, "two"), std::nullopt);
  EXPECT_EQ(reader.starts(), 0);
}

// The real helper's memory limit: a file that makes it eat memory ends it within its limit
// (an AddressSanitizer build has none: there the watchdog ends it).
TEST_F(WalledReaderTest, AHelperThatEatsMemoryIsStopped) {
  WalledReader reader(LUMIDROP_MISBEHAVING_READER, std::chrono::milliseconds(3000));
  EXPECT_EQ(AskAbout(reader, "eat"), std::nullopt);
  EXPECT_EQ(AskAbout(reader, "after"), "read:after");
}

}  // namespace
}  // namespace lumidrop
