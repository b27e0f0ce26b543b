#include "metadata/display_text.h"

#include <gtest/gtest.h>

namespace lumidrop {
namespace {

TEST(DisplayText, ControlsAndDirectionMarksAreShownEscaped) {
  const struct {
    std::string in, out;
  } cases[] = {
      {"IMG_0001.JPG", "IMG_0001.JPG"},
      {"写真 1.JPG", "写真 1.JPG"},  // Japanese and blanks stay
      {"a\x1B[2Jb", "a\\x1B[2Jb"},
      {"a\nb\rc\td", "a\\x0Ab\\x0Dc\\x09d"},
      {std::string("a\0b", 3), "a\\x00b"},
      {"a\x7F", "a\\x7F"},
      {"a\xC2\x9B"
       "31m",
       "a\\u009B31m"},  // C1: the 8-bit control sequence introducer
      {"gpj.\xE2\x80\xAE"
       "EXE",
       "gpj.\\u202EEXE"},  // right-to-left override
      {"\xE2\x81\xA6x\xE2\x81\xA9", "\\u2066x\\u2069"},
      {"\xE2\x80\x94", "\xE2\x80\x94"},  // an em dash is no mark
      {"\xFF\xFE", "\xFF\xFE"},          // bytes that are no UTF-8 stay as they are
  };
  for (const auto& c : cases) EXPECT_EQ(EscapedForDisplay(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace lumidrop
