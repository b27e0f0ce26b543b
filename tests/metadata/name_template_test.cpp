/*
 * Checks how name templates turn into text: codes after "@" give parts of the picture's date and
 * time, codes after "%" the maker and camera names. Date() builds the times for most cases, and
 * tables pair an input with the exact text expected. Everything goes in as arguments, so no case
 * depends on the clock or on a file.
 */
#include "metadata/name_template.h"

#include <gtest/gtest.h>

namespace lumidrop {
namespace {

// Month, day, hour, minute and second default to 1 to 5, all different, so a code that picks the
// wrong field shows up.
PictureTime Date(unsigned y, unsigned mo = 1, unsigned d = 2) {
  return {y, mo, d, 3, 4, 5};
}

TEST(ExpandNameTemplate, DateCodes) {
  // Case counts: "@D" is the day but "@d" gives nothing. An unknown code vanishes with its whole
  // character, even a multi-byte one, and a marker at the very end is dropped.
  struct Case {
    const char* code;
    const char* expected;
  } cases[] = {{"@Y", "2006"}, {"@y", "06"}, {"@M", "01"},   {"@D", "02"}, {"@h", "03"},
               {"@m", "04"},   {"@s", "05"}, {"@G", "平成"}, {"@g", "H"},  {"@e", "18"},
               {"@@", "@"},    {"%%", "%"},  {"@x", ""},     {"@d", ""},   {"@H", ""},
               {"%x", ""},     {"a@", "a"},  {"a%", "a"},    {"@年", ""}};
  for (const Case& c : cases)
    EXPECT_EQ(ExpandNameTemplate(c.code, Date(2006), "Canon", "IXY"), c.expected) << c.code;
}

TEST(ExpandNameTemplate, DefaultTemplatesAndSortingNames) {
  EXPECT_EQ(ExpandNameTemplate("@Y年\\@Y年@M月\\@Y-@M-@D", Date(2006), "", ""),
            "2006年\\2006年01月\\2006-01-02");
  EXPECT_EQ(ExpandNameTemplate("@Y-@M-@D_@h-@m-@s", Date(2006), "", ""), "2006-01-02_03-04-05");
  EXPECT_EQ(ExpandNameTemplate("%M\\%C\\@Y", Date(2006), "Canon", "IXY"), "Canon\\IXY\\2006");
  EXPECT_EQ(ExpandNameTemplate("[%M]", Date(2006), "", ""), "[]");
  // A multi-byte character right before a code does not disturb it.
  EXPECT_EQ(ExpandNameTemplate("年　@M月", Date(2006), "", ""), "年　01月");
}

TEST(ExpandNameTemplate, Eras) {
  struct Case {
    PictureTime time;
    // Era years count from the year before the era: 2006 - 1988 = 18. A month and day of zero sort
    // before May 1, so 2019 is then still 平成31. Year 0 fits unsigned wrap-around: 0 - 1925 is
    // 4294965371, whose last two digits are 71.
    const char* expected;
  } cases[] = {
      {Date(1988, 12, 31), "昭和63年 S63"}, {Date(1989, 1, 1), "平成01年 H01"},
      {Date(2006), "平成18年 H18"},         {Date(2019, 4, 30), "平成31年 H31"},
      {Date(2019, 5, 1), "令和01年 R01"},   {Date(2026, 12, 16), "令和08年 R08"},
      {Date(1926), "昭和01年 S01"},         {Date(1925), "昭和00年 S00"},
      {Date(0, 0, 0), "昭和71年 S71"},      {Date(2019, 0, 0), "平成31年 H31"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ExpandNameTemplate("@G@e年 @g@e", c.time, "", ""), c.expected) << c.time.Year;
  EXPECT_EQ(ExpandNameTemplate("@Y-@M-@D", Date(0, 0, 0), "", ""), "0000-00-00");
}

TEST(ExpandNameTemplate, OversizedNumbersStayDigits) {
  // Each value but the second's is too wide for its code or out of its range. The year keeps its
  // last four digits: 4294967295 becomes 7295.
  const PictureTime huge{4294967295u, 100, 255, 1000, 99, 60};
  const std::string out = ExpandNameTemplate("@Y@y@M@D@h@m@s@e", huge, "", "");
  EXPECT_EQ(out.find_first_not_of("0123456789"), std::string::npos) << out;
  EXPECT_EQ(out.substr(0, 4), "7295");
}

}  // namespace
}  // namespace lumidrop
