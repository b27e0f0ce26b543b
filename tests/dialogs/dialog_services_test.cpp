/*
 * Calls the dialogs' helpers directly: reading numbers, moving values between fields and
 * variables, checking for forbidden characters and opening the manual. Message boxes are answered
 * by a ModalAnswerer, which keeps each as "title|text" for comparison, and what would be opened is
 * noted by an observer. The tests share no fields, but the manual test changes the current folder
 * and the observer for the whole process and has to put both back.
 */
#include "dialogs/dialog_services.h"
#include "dialogs/number_spin_box.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>

#include "dialogs/desktop_ui.h"
#include "platform/desktop_services.h"
#include "support/modal_answerer.h"
#include "support/test_pictures.h"
#include "support/window_test_main.h"

namespace lumidrop {

class DialogServicesTest : public QObject {
  Q_OBJECT

 private slots:
  void numberFieldsReadLikeTheDialogs() {
    // Leading blanks, tabs and a plus sign are skipped and reading stops at the first other
    // character, so "12abc" is 12. Without a digit, or with a minus, there is no number. Values
    // wrap at 32 bits: 4294967297 is 2^32 + 1 and gives 1.
    const std::vector<std::pair<QString, std::optional<unsigned>>> cases = {
        {"  7", 7u},          {"12abc", 12u},       {"+5", 5u},         {"", std::nullopt},
        {"x1", std::nullopt}, {"-5", std::nullopt}, {"4294967297", 1u}, {"\t3", 3u}};
    for (const auto& [text, expected] : cases) QCOMPARE(ParseNumberField(text), expected);
  }

  void fieldExchangeStopsAtANumberFieldWithoutANumber() {
    QWidget dialog;
    QCheckBox check(&dialog);
    QComboBox choice(&dialog);
    choice.addItems({"a", "b", "c"});
    QLineEdit text(&dialog);
    NumberSpinBox number(&dialog), later(&dialog);
    int checkValue = 3, choiceValue = 5, numberValue = 50, laterValue = 9;
    std::string textValue = "写真";
    FieldExchange exchange;
    exchange.Check(&check, checkValue);
    exchange.Choice(&choice, choiceValue);
    exchange.Text(&text, textValue);
    exchange.Number(&number, numberValue);
    exchange.Number(&later, laterValue);
    exchange.Write();
    QCOMPARE(checkValue, 0);  // out of range becomes off
    // Index 5 does not exist among three entries, so nothing is selected.
    QCOMPARE(choice.currentIndex(), -1);
    QCOMPARE(number.Text(), QString("50"));

    check.setChecked(true);
    choice.setCurrentIndex(2);
    text.setText("新しい写真");
    number.SetText("x");
    later.SetText("3");
    testing::ModalAnswerer answerer;
    // Fields are read in the order they were registered. Those before the bad number are already
    // stored when Read() gives up; `later` keeps 9 although its field holds a valid 3.
    QVERIFY(!exchange.Read(&dialog));
    QCOMPARE(answerer.boxes, QStringList{"Lumidrop|正の整数を入力してください。"});
    QCOMPARE(checkValue, 1);
    QCOMPARE(choiceValue, 2);
    QCOMPARE(textValue, std::string("新しい写真"));
    QCOMPARE(numberValue, 50);
    QCOMPARE(laterValue, 9);
    // The bad text is left selected, so typing replaces it.
    QCOMPARE(number.findChild<QLineEdit*>()->selectedText(), QString("x"));
  }

  // The result is the position of the first bad field, 1 to 5, or 0 when all pass. With both the
  // first and the fourth bad, 1 is returned and one box appears.
  void forbiddenCharactersAreCheckedInTheirOrder() {
    struct Case {
      CheckedFields fields;
      int step;
      const char* message;
    };
    // The folder text leaves out the backslash, which separates levels in a folder template; in a
    // file name or type list it is refused.
    const char* folder = "次の文字は使えません.\n / : , ; * ? \" < > |";
    const char* name = "次の文字は使えません.\n\\ / : , ; * ? \" < > |";
    const std::vector<Case> cases = {
        {{"/home/ken/写真", "@Y年\\@M月", "@Y-@M-@D", "JPG,TIF", "/usr/bin/viewer"}, 0, nullptr},
        {{"/home/ken/写真;old", "@Y", "@Y", "JPG", ""}, 1, folder},
        {{"/p", "@Y年:@M月", "@Y", "JPG", ""}, 2, folder},
        {{"/p", "@Y", "@Y\\@M", "JPG", ""}, 3, name},
        {{"/p", "@Y", "@Y", "JPG;TIF", ""}, 4, name},
        {{"/p", "@Y", "@Y", "JPG", "/bin/a|b"}, 5, folder},
        {{"/a*", "@Y", "@Y", "JPG;TIF", ""}, 1, folder},
        {{"写真", "年月", "日", "ジェイペグ", "ビューア"}, 0, nullptr},
    };
    for (const Case& c : cases) {
      // Made anew for each case, so its list of boxes starts empty.
      testing::ModalAnswerer answerer;
      QCOMPARE(CheckForbiddenChars(nullptr, c.fields), c.step);
      QCOMPARE(answerer.boxes,
               c.message ? QStringList{QString("エラー|") + c.message} : QStringList{});
    }
  }

  void manualIsFoundAndOpened() {
    testing::TempDir dir;
    std::filesystem::create_directories(dir / "マニュアル");
    testing::WriteText(dir / "マニュアル/index.htm", "<html></html>");
    const QString previous = QDir::currentPath();
    QDir::setCurrent(QString::fromStdString(dir.str()));
    QStringList opened;
    DesktopServices::SetObserverForTests(
        [&](const QString& kind, const QString& target, const QStringList&) {
          opened << kind + " " + target;
        });
    ShowManual();
    // Restored before the comparison, because a failing QCOMPARE leaves the function at once. The
    // observer refers to the local `opened` and must not outlive it.
    QDir::setCurrent(previous);
    DesktopServices::SetObserverForTests({});
    QCOMPARE(opened,
             QStringList{"path " + QString::fromStdString(dir.str()) + "/マニュアル/index.htm"});
  }
};

}  // namespace lumidrop

int main(int argc, char** argv) {
  return lumidrop::testing::RunWindowTest(
      argc, argv, lumidrop::testing::WindowTestSetup{},
      [](lumidrop::testing::PrivateSessionBus*) -> std::unique_ptr<QObject> {
        return std::make_unique<lumidrop::DialogServicesTest>();
      });
}

#include "dialog_services_test.moc"
