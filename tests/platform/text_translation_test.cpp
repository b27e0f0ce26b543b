#include "base/text_translation.h"

#include <gtest/gtest.h>

namespace lumidrop {
namespace {

TEST(FillTextTest, FillsNumberedPlacesOnceEach) {
  struct Case {
    const char* pattern;
    std::initializer_list<std::string_view> args;
    const char* expected;
  };
  const Case cases[] = {
      {"%1 中 %2 のファイルを転送しました.", {"3", "2"}, "3 中 2 のファイルを転送しました."},
      {"%2 of %1 files transferred.", {"3", "2"}, "2 of 3 files transferred."},
      // A value holding a place mark is not filled again.
      {"ファイルの削除  %1 [%2]",
       {"/card/100%2OFF.JPG", "x"},
       "ファイルの削除  /card/100%2OFF.JPG [x]"},
      // A place without a value, a lone or trailing mark, and 100% stay as written.
      {"%1 %3 100% %", {"a"}, "a %3 100% %"},
      {"%1%1", {"ab"}, "abab"},
      {"", {"a"}, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(FillText(c.pattern, c.args), c.expected) << c.pattern;
}

std::string TaggingTranslator(const char* context, const char* source) {
  return std::string(context) + ":" + source;
}

TEST(UiTextTest, SourceWithoutTranslatorAndTheTranslatorsTextWithOne) {
  EXPECT_EQ(UiText("TransferLog", "ファイル転送"), "ファイル転送");
  InstallTextTranslator(&TaggingTranslator);
  EXPECT_EQ(UiText("TransferLog", "ファイル転送"), "TransferLog:ファイル転送");
  InstallTextTranslator(nullptr);
  EXPECT_EQ(UiText("TransferLog", "ファイル転送"), "ファイル転送");
}

}  // namespace
}  // namespace lumidrop
