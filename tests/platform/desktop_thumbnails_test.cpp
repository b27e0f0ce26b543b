// An imported copy's thumbnail in the desktop's shared cache, named and labelled as file
// managers look thumbnails up (the MD5 of the file's URI, its URI and write time inside), so
// that they take it as theirs.
#include "platform/desktop_thumbnails.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QCryptographicHash>
#include <QFileInfo>
#include <QImageReader>
#include <cstdlib>

#include "support/test_pictures.h"

namespace lumidrop {
namespace {

namespace fs = std::filesystem;

TEST(DesktopThumbnails, ACopyGetsItsLargeThumbnailNamedByItsUri) {
  testing::TempDir dir;
  ::setenv("XDG_CACHE_HOME", (dir.str() + "/cache").c_str(), 1);
  const std::string copy = dir.str() + "/Pictures/2024 年/IMG 0001.JPG";
  fs::create_directories(fs::path(copy).parent_path());
  testing::WriteBytes(copy, testing::MakeJpeg(1024, 768, nullptr, 3));
  ASSERT_TRUE(WriteLargeThumbnail(copy));

  // The name: the MD5 of the file's URI, spaces and Japanese percent-encoded.
  const QByteArray uri = "file://" + QByteArray::fromStdString(dir.str()) +
                         "/Pictures/2024%20%E5%B9%B4/IMG%200001.JPG";
  const QString expected = QString::fromStdString(dir.str()) + "/cache/thumbnails/large/" +
                           QCryptographicHash::hash(uri, QCryptographicHash::Md5).toHex() + ".png";
  EXPECT_EQ(LargeThumbnailPath(QString::fromStdString(copy)), expected);
  QImageReader reader(expected);
  const QImage thumbnail = reader.read();
  ASSERT_FALSE(thumbnail.isNull());
  EXPECT_EQ(thumbnail.width(), 256);  // at most 256 on the long edge
  EXPECT_EQ(thumbnail.height(), 192);
  EXPECT_EQ(thumbnail.text("Thumb::URI").toLatin1(), uri);
  EXPECT_EQ(thumbnail.text("Thumb::MTime").toLongLong(),
            QFileInfo(QString::fromStdString(copy)).lastModified().toSecsSinceEpoch());
  // Readable by the user alone, in a folder only the user enters.
  struct stat st;
  ASSERT_EQ(::stat(expected.toLocal8Bit().constData(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  ASSERT_EQ(::stat((dir.str() + "/cache/thumbnails/large").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);

  // What gives no picture gets no thumbnail.
  testing::WriteText(dir.str() + "/notes.XMP", "<x:xmpmeta/>");
  EXPECT_FALSE(WriteLargeThumbnail(dir.str() + "/notes.XMP"));
  ::unsetenv("XDG_CACHE_HOME");
}

}  // namespace
}  // namespace lumidrop
