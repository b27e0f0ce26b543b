/*
 * Checks certificate lines in both directions: a digest and a relative path are written as one
 * line and parsed back to the same values, and lines that are malformed or point outside the
 * folder are refused.
 */
#include "engine/verify/import_certificate.h"

#include <gtest/gtest.h>

namespace lumidrop {
namespace {

const std::string kDigest(64, 'a');

TEST(CertificateLines, WrittenAsSha256sumWritesThemAndReadBack) {
  // A backslash or line break in a name is escaped and the line then starts with a backslash, so
  // one file stays on one line.
  const std::pair<std::string, std::string> cases[] = {
      {"2006年/2006-01-02_03-04-05.JPG", kDigest + "  2006年/2006-01-02_03-04-05.JPG\n"},
      {"a\\b.JPG", "\\" + kDigest + "  a\\\\b.JPG\n"},
      {"line\nbreak.JPG", "\\" + kDigest + "  line\\nbreak.JPG\n"},
  };
  for (const auto& [path, line] : cases) {
    EXPECT_EQ(CertificateLine(kDigest, path), line);
    CertifiedFile file;
    // The parser is given the line without its closing newline.
    ASSERT_TRUE(ParseCertificateLine(line.substr(0, line.size() - 1), file)) << line;
    EXPECT_EQ(file.path, path);
    EXPECT_EQ(file.hexDigest, kDigest);
  }
}

TEST(CertificateLines, LinesThatNameNoFileOrLeaveTheFolderAreRefused) {
  // Refused here are an absolute path, ".." as a path step, a digest of 63 digits or with a "g", a
  // single space, and an empty name or line.
  for (const std::string& line :
       {kDigest + "  /etc/passwd", kDigest + "  ../outside.JPG", kDigest + "  a/../../b.JPG",
        kDigest + "  ..", std::string(63, 'a') + "  x.JPG", std::string(64, 'g') + "  x.JPG",
        kDigest + " x.JPG", kDigest + "  ", std::string()}) {
    CertifiedFile file;
    EXPECT_FALSE(ParseCertificateLine(line, file)) << line;
  }
  CertifiedFile binary;
  // The "*" mark is accepted and dropped, capital digits come back in lower case, and ".." inside
  // a name is no step upwards.
  EXPECT_TRUE(ParseCertificateLine(std::string(64, 'A') + " *x..y.JPG", binary));
  EXPECT_EQ(binary.path, "x..y.JPG");
  EXPECT_EQ(binary.hexDigest, kDigest);
}

}  // namespace
}  // namespace lumidrop
