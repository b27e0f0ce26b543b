// lumidrop-import speaks the language of the user's locale: English under an English locale,
// and its Japanese texts byte for byte under a Japanese or the C locale.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QFile>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <filesystem>
#include <regex>
#include <set>
#include <sstream>

#include "support/child_process.h"
#include "support/japanese_text.h"
#include "support/test_pictures.h"

namespace lumidrop {
namespace {

namespace fs = std::filesystem;

using testing::HasJapanese;
bool HasJapanese(const std::string& text) {
  return HasJapanese(QString::fromStdString(text));
}

class InterfaceLanguageCliTest : public ::testing::Test {
 protected:
  // One import of a card (a picture to turn, a movie, a name taken in the save folder with other
  // bytes, a file below the size limit) with deletion, under `locale`; the output with the temp
  // folder written as "ROOT".
  std::string ImportUnder(const std::map<std::string, std::string>& locale, int* status) {
    const testing::TempDir dir;
    const std::string card = dir.str() + "/card/DCIM/100CANON";
    fs::create_directories(card);
    testing::ExifFields turned{true, "Canon", "Canon PowerShot A85", 6, "2006:01:02 03:04:05"};
    testing::WriteBytes(card + "/IMG_0001.JPG", testing::MakeJpeg(64, 48, &turned));
    testing::ExifFields plain{true, "Canon", "Canon PowerShot A85", 1, "2006:01:02 03:04:06"};
    testing::WriteBytes(card + "/IMG_0002.JPG", testing::MakeJpeg(64, 48, &plain));
    testing::WriteBytes(card + "/MVI_0003.MOV", std::vector<std::uint8_t>(4096, 7));
    // Named by its file time: the same in every run.
    const struct timespec times[2] = {{0, UTIME_OMIT}, {1136171047, 0}};  // 2006-01-02 03:04:07
    ::utimensat(AT_FDCWD, (card + "/MVI_0003.MOV").c_str(), times, 0);
    const std::string day = dir.str() + "/save/2006年/2006年01月/2006-01-02";
    fs::create_directories(day);
    testing::WriteText(day + "/2006-01-02_03-04-06.JPG", "other bytes under the name");
    std::map<std::string, std::string> env = {{"HOME", dir.str() + "/home"},
                                              {"XDG_CONFIG_HOME", dir.str() + "/config"},
                                              {"TZ", "UTC"},
                                              {"LANG", ""},
                                              {"LC_ALL", ""},
                                              {"LC_MESSAGES", ""},
                                              {"LANGUAGE", ""}};
    for (const auto& [name, value] : locale) env[name] = value;
    const auto result =
        testing::RunProcess({LUMIDROP_IMPORT_BINARY, "--save-dir", dir.str() + "/save", "--rotate",
                             "1", "--min-size", "0", "--delete", "2", dir.str() + "/card"},
                            env, dir.str());
    *status = result.status;
    std::string text = result.out + "\n--\n" + result.err;
    for (size_t at; (at = text.find(dir.str())) != std::string::npos;)
      text.replace(at, dir.str().size(), "ROOT");
    return text;
  }
};

// Every line with its paths (ROOT/… up to a double blank or the line's end) taken out.
std::string WithoutPaths(const std::string& text) {
  return std::regex_replace(text, std::regex("ROOT[^\\n]*?(?=  |\\n|$)"), "PATH");
}

TEST_F(InterfaceLanguageCliTest, EnglishLocaleGetsEnglishApartFromFileNames) {
  int status = -1;
  const std::string english = ImportUnder({{"LANG", "en_US.UTF-8"}}, &status);
  EXPECT_EQ(status, 0) << english;
  EXPECT_FALSE(HasJapanese(WithoutPaths(english))) << english;
  EXPECT_NE(english.find("The transfer begins."), std::string::npos) << english;
  EXPECT_NE(english.find("3 of 3 files transferred."), std::string::npos) << english;
  EXPECT_NE(english.find("Transfer (turned upright)  ROOT/card/DCIM/100CANON/IMG_0001.JPG"),
            std::string::npos)
      << english;

  // Help, a usage error and LANGUAGE's fallback from a language Lumidrop does not speak.
  const std::map<std::string, std::string> english_env = {{"LANG", "en_GB.UTF-8"}};
  const auto help = testing::RunProcess({LUMIDROP_IMPORT_BINARY, "--help"}, english_env);
  EXPECT_EQ(help.status, 0);
  EXPECT_FALSE(HasJapanese(help.out)) << help.out;
  EXPECT_NE(help.out.find("Usage: lumidrop-import"), std::string::npos);
  const auto wrong = testing::RunProcess({LUMIDROP_IMPORT_BINARY, "--bogus"},
                                         {{"LANG", "de_DE.UTF-8"}, {"LANGUAGE", "de:en"}});
  EXPECT_EQ(wrong.status, 2);
  EXPECT_EQ(wrong.err,
            "lumidrop-import: Unknown option: --bogus\nlumidrop-import --help shows how to use "
            "it.\n");
}

TEST_F(InterfaceLanguageCliTest, JapaneseAndCLocalesGetTheJapaneseTextsUnchanged) {
  int status = -1;
  const std::string unset = ImportUnder({}, &status);
  EXPECT_EQ(status, 0) << unset;
  for (const std::map<std::string, std::string>& locale :
       std::vector<std::map<std::string, std::string>>{
           {{"LANG", "ja_JP.UTF-8"}},
           {{"LANG", "C.UTF-8"}},
           // The C locale names no language, whatever LANGUAGE asks for.
           {{"LC_ALL", "C.UTF-8"}, {"LANG", "en_US.UTF-8"}, {"LANGUAGE", "en"}}}) {
    EXPECT_EQ(ImportUnder(locale, &status), unset) << locale.begin()->second;
  }
  for (const char* line :
       {"画像ファイルの転送を開始します.\n", "3 の転送対象ファイルがあります.\n",
        "ファイル転送(自動回転)  ROOT/card/DCIM/100CANON/IMG_0001.JPG  -->  ",
        "名前の変更：同名ファイルに番号を付与  ", "3 中 3 のファイルを転送しました.\n",
        "3 中 0 のファイルの転送をスキップしました.\n", "ファイルを削除しました.\n"})
    EXPECT_NE(unset.find(line), std::string::npos) << line << "\n" << unset;
}

// The English catalogue: every text has a finished translation that keeps the source's places
// (%1 …) and speaks no Japanese.
TEST(EnglishCatalogueTest, EveryTextIsTranslatedWithItsPlaces) {
  QFile file(QStringLiteral(LUMIDROP_ENGLISH_CATALOGUE));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  QXmlStreamReader xml(&file);
  QString context, source;
  int messages = 0;
  const QRegularExpression places(QStringLiteral("%[1-9]"));
  const auto placesOf = [&](const QString& text) {
    std::multiset<QString> found;
    for (auto it = places.globalMatch(text); it.hasNext();) found.insert(it.next().captured());
    return found;
  };
  while (!xml.atEnd()) {
    xml.readNext();
    if (!xml.isStartElement())
      continue;
    if (xml.name() == QLatin1String("name")) {
      context = xml.readElementText();
    } else if (xml.name() == QLatin1String("source")) {
      source = xml.readElementText();
    } else if (xml.name() == QLatin1String("translation")) {
      const QString type = xml.attributes().value(QLatin1String("type")).toString();
      const QString translation = xml.readElementText();
      const std::string where = (context + QStringLiteral(": ") + source).toStdString();
      ++messages;
      EXPECT_TRUE(type.isEmpty()) << type.toStdString() << " " << where;
      EXPECT_FALSE(translation.isEmpty()) << where;
      EXPECT_FALSE(HasJapanese(translation)) << where;
      EXPECT_EQ(placesOf(translation), placesOf(source)) << where;
    }
  }
  EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
  EXPECT_GT(messages, 250);
}

}  // namespace
}  // namespace lumidrop
