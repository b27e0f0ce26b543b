/*
 * Turns the arguments of an import into ImportOptions, lays those over the transfer parameters and
 * builds the help text. The parser looks each option up in one static table, whose rule says how
 * the value is checked and which field it fills. Which options may stand together is checked only
 * after the last argument, so their order does not matter there. An option that was not given
 * leaves its field empty, and that emptiness later tells ApplyImportOverrides to keep the stored
 * setting.
 */
#include "app/import_options.h"

#include <charconv>
#include <functional>
#include <map>

#include "base/text_translation.h"
#include "metadata/time_shift.h"

namespace lumidrop {
namespace {

// A whole number without sign within [0, max].
std::optional<int> ParseCount(const std::string& text, int max) {
  // from_chars skips no blanks, takes no plus sign and reports a number too large for int through
  // ec. Comparing ptr with end refuses trailing text: "2x" stops at the x. With max 2, "2" passes
  // and "3" gives nothing.
  int value = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (text.empty() || ec != std::errc() || ptr != end || value < 0 || value > max)
    return std::nullopt;
  return value;
}

// How one option is read. The kind decides what set receives: a flag gets an empty text and 0, a
// number gets its checked value beside the text, and the other kinds get the text with 0. Since
// set returns nothing, a bad value has to be refused before it is called.
struct OptionRule {
  enum Kind { kText, kNumber, kTimeShift, kFlag } kind;
  int max;  // for numbers
  std::function<void(ImportOptions&, const std::string&, int)> set;
};

// Built on the first call and then shared, so the iterator from find and the end it is compared
// with belong to the same map. Names carry their dashes and must match exactly. The help options
// and "--" are absent because the parser handles them before the lookup.
const std::map<std::string, OptionRule>& OptionTable() {
  static const std::map<std::string, OptionRule> table = {
      {"--save-dir", {OptionRule::kText, 0, [](auto& o, auto& t, int) { o.saveDir = t; }}},
      {"--backup-dir", {OptionRule::kText, 0, [](auto& o, auto& t, int) { o.backupDir = t; }}},
      {"--dir-format", {OptionRule::kText, 0, [](auto& o, auto& t, int) { o.dirFormat = t; }}},
      {"--filename-format",
       {OptionRule::kText, 0, [](auto& o, auto& t, int) { o.filenameFormat = t; }}},
      {"--exts", {OptionRule::kText, 0, [](auto& o, auto& t, int) { o.exts = t; }}},
      {"--db", {OptionRule::kText, 0, [](auto& o, auto& t, int) { o.database = t; }}},
      {"--camera", {OptionRule::kText, 0, [](auto& o, auto& t, int) { o.cameraPort = t; }}},
      {"--verify", {OptionRule::kText, 0, [](auto& o, auto& t, int) { o.verifyDir = t; }}},
      {"--forget-card", {OptionRule::kText, 0, [](auto& o, auto& t, int) { o.forgetCard = t; }}},
      {"--list", {OptionRule::kFlag, 0, [](auto& o, auto&, int) { o.list = true; }}},
      {"--files-from", {OptionRule::kText, 0, [](auto& o, auto& t, int) { o.filesFrom = t; }}},
      {"--new-only", {OptionRule::kNumber, 1, [](auto& o, auto&, int n) { o.newOnly = n; }}},
      {"--camera-model", {OptionRule::kText, 0, [](auto& o, auto& t, int) { o.cameraModel = t; }}},
      {"--sort", {OptionRule::kNumber, 1, [](auto& o, auto&, int n) { o.dirTransfer = n; }}},
      {"--rename", {OptionRule::kNumber, 1, [](auto& o, auto&, int n) { o.changeFilename = n; }}},
      {"--rotate", {OptionRule::kNumber, 1, [](auto& o, auto&, int n) { o.autoRotate = n; }}},
      {"--overwrite", {OptionRule::kNumber, 2, [](auto& o, auto&, int n) { o.overWrite = n; }}},
      {"--delete", {OptionRule::kNumber, 2, [](auto& o, auto&, int n) { o.fileDelete = n; }}},
      {"--figure", {OptionRule::kNumber, 1000000, [](auto& o, auto&, int n) { o.figure = n; }}},
      {"--min-size",
       {OptionRule::kNumber, 2097151, [](auto& o, auto&, int n) { o.minFileSize = n; }}},
      {"--time-shift",
       {OptionRule::kTimeShift, 0,
        [](auto& o, auto& t, int) { o.timeShiftSeconds = ParseTimeShift(t); }}},
  };
  return table;
}

}  // namespace

// Walks the arguments once, filling options as it goes, and stops at the first error. A repeated
// option overwrites its earlier value, while a second source folder is an error.
std::optional<ImportOptions> ParseImportOptions(const std::vector<std::string>& args,
                                                std::string& error) {
  ImportOptions options;
  // Kept apart from options.source because an empty argument also counts as a source given, and
  // the text alone would not show that.
  bool sourceSeen = false;
  bool optionsEnded = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // Help wins over whatever follows it and over the combination checks below, but an error in an
    // earlier argument has already returned. Directly after an option that wants a value, "--help"
    // is taken as that value and never gets here.
    if (!optionsEnded && (arg == "-h" || arg == "--help")) {
      options.help = true;
      return options;
    }
    // Everything after the first "--" is a source folder, so "-- -card" names a folder that begins
    // with a dash.
    if (!optionsEnded && arg == "--") {
      optionsEnded = true;
      continue;
    }
    if (optionsEnded || arg.empty() || arg[0] != '-' || arg == "-") {
      if (sourceSeen) {
        error =
            FillText(UiText("ImportCommand", "転送元フォルダは1つだけ指定してください: %1"), {arg});
        return std::nullopt;
      }
      options.source = arg;
      sourceSeen = true;
      continue;
    }
    std::string name = arg;
    std::optional<std::string> value;
    // Only the first equals sign splits, so "--dir-format=a=b" yields the value "a=b".
    // "--backup-dir=" yields an empty value, which still counts as given.
    if (const size_t equals = arg.find('='); equals != std::string::npos) {
      name = arg.substr(0, equals);
      value = arg.substr(equals + 1);
    }
    const auto rule = OptionTable().find(name);
    if (rule == OptionTable().end()) {
      error = FillText(UiText("ImportCommand", "不明なオプションです: %1"), {name});
      return std::nullopt;
    }
    if (rule->second.kind == OptionRule::kFlag) {
      // A flag written with a value, such as "--list=0", is refused rather than switched on.
      if (value) {
        error = FillText(UiText("ImportCommand", "このオプションは値を取りません: %1"), {name});
        return std::nullopt;
      }
      rule->second.set(options, {}, 0);
      continue;
    }
    if (!value) {
      if (i + 1 >= args.size()) {
        error = FillText(UiText("ImportCommand", "オプションに値がありません: %1"), {name});
        return std::nullopt;
      }
      // The next argument is taken whatever it looks like, which lets "--time-shift -1:00" work.
      // Advancing i keeps it from being read again as an option or a source.
      value = args[++i];
    }
    int number = 0;
    if (rule->second.kind == OptionRule::kNumber) {
      const auto parsed = ParseCount(*value, rule->second.max);
      if (!parsed) {
        error =
            FillText(UiText("ImportCommand", "%1 には 0 から %2 までの整数を指定してください: %3"),
                     {name, std::to_string(rule->second.max), *value});
        return std::nullopt;
      }
      number = *parsed;
    }
    // The table's set parses the text a second time and stores the result as it is. Without this
    // check a malformed shift would leave the field empty and the import would run unshifted with
    // no message.
    if (rule->second.kind == OptionRule::kTimeShift && !ParseTimeShift(*value)) {
      error =
          FillText(UiText("ImportCommand", "%1 には [+|-]時:分[:秒] の形で指定してください: %2"),
                   {name, *value});
      return std::nullopt;
    }
    rule->second.set(options, *value, number);
  }
  // These two operations take their folder as their own value, so they must return before the
  // check below that demands a source.
  if (options.verifyDir || options.forgetCard) {
    if (sourceSeen || options.cameraPort || (options.verifyDir && options.forgetCard)) {
      error = FillText(UiText("ImportCommand", "%1 は転送元や他の操作と同時に指定できません."),
                       {options.verifyDir ? "--verify" : "--forget-card"});
      return std::nullopt;
    }
    return options;
  }
  if (sourceSeen && options.cameraPort) {
    error = UiText("ImportCommand", "転送元フォルダと --camera は同時に指定できません.");
    return std::nullopt;
  }
  if (options.cameraModel && !options.cameraPort) {
    error = UiText("ImportCommand", "--camera-model は --camera と一緒に指定してください.");
    return std::nullopt;
  }
  if (options.list && options.filesFrom) {
    error = UiText("ImportCommand", "--list と --files-from は同時に指定できません.");
    return std::nullopt;
  }
  // Reached only for an import or a listing, and both need a folder or a camera to read from.
  if (!sourceSeen && !options.cameraPort) {
    error = UiText("ImportCommand", "転送元フォルダを指定してください.");
    return std::nullopt;
  }
  return options;
}

// Tests whether an option was given, not what it holds: "--backup-dir=" clears a stored backup
// folder and "--sort 0" turns sorting off. The params must already hold the stored settings, or
// those would overwrite the options. Deletion, new-only and the database path are not laid over
// here; main reads them from the options itself.
void ApplyImportOverrides(const ImportOptions& options, TransferParams& params) {
  if (options.saveDir)
    params.SaveDir = *options.saveDir;
  if (options.backupDir)
    params.BackupDir = *options.backupDir;
  if (options.dirFormat)
    params.DirFormat = *options.dirFormat;
  if (options.filenameFormat)
    params.FilenameFormat = *options.filenameFormat;
  if (options.exts)
    params.Exts = *options.exts;
  if (options.dirTransfer)
    params.DirTransfer = IsOn(*options.dirTransfer);
  if (options.changeFilename)
    params.ChangeFilename = IsOn(*options.changeFilename);
  if (options.autoRotate)
    params.AutoRotate = IsOn(*options.autoRotate);
  // The table has already limited this number to 0 through 2.
  if (options.overWrite)
    params.OverWrite = CollisionModeOf(*options.overWrite);
  if (options.figure)
    params.Figure = *options.figure;
  if (options.minFileSize)
    params.MinFileSize = *options.minFileSize;
  if (options.timeShiftSeconds)
    params.TimeShiftSeconds = *options.timeShiftSeconds;
}

namespace {

// The default extension list in quotes, broken after a comma into lines that stay within the
// help's width, each after the first indented to the options' descriptions.
std::string WrappedDefaultExts() {
  // The first line has less room because the option's name and description stand before the list.
  // The indent of 26 matches the column where the descriptions start in ImportUsage.
  constexpr size_t kFirstLine = 38, kLine = 62;
  const std::string indent(26, ' ');
  std::string wrapped = "\"", line;
  size_t width = kFirstLine;
  // The closing quote is joined to the list beforehand, so it stays with the last extension and
  // cannot wrap onto a line of its own.
  const std::string list = std::string(kDefaultExts) + "\"";
  size_t start = 0;
  while (start < list.size()) {
    const size_t comma = list.find(',', start);
    // Each item keeps its comma, so start lands on the next extension. For the list a,bc the items
    // are "a," and then "bc" with the closing quote, which brings start to the end.
    const std::string item =
        list.substr(start, comma == std::string::npos ? std::string::npos : comma - start + 1);
    // At width 38, a line of 34 takes an item of 4, while a line of 36 is broken first. The test
    // for an empty line lets an item wider than the limit stand alone instead of leaving a blank
    // line before it.
    if (!line.empty() && line.size() + item.size() > width) {
      wrapped += line + "\n" + indent;
      line.clear();
      width = kLine;
    }
    line += item;
    start += item.size();
  }
  // The last line is never moved into wrapped by the loop, so it is added here.
  return wrapped + line;
}

}  // namespace

// Written by hand, apart from OptionTable: a new option or a changed range has to be entered in
// both. The %1 in the --exts line is replaced by the wrapped default list, which brings its own
// line breaks and indent.
std::string ImportUsage() {
  return FillText(
      UiText(
          "ImportCommand",
          "使い方: lumidrop-import [オプション] 転送元フォルダ\n"
          "       lumidrop-import [オプション] --camera ポート [--camera-model 機種]\n"
          "       lumidrop-import --verify 保存フォルダ\n"
          "       lumidrop-import --forget-card 転送元フォルダ\n"
          "転送元フォルダ (またはカメラ) "
          "の画像・動画ファイルを、撮影日時で名前を付けて保存フォルダへ"
          "転送します.\n"
          "設定は Lumidrop の設定を使い、次のオプションはこの転送だけに効きます.\n"
          "  --save-dir DIR          保存フォルダ\n"
          "  --backup-dir DIR        バックアップ先: すべてのファイルを保存フォルダと同じ\n"
          "                          名前でここにも保存する (\"\" でバックアップしない)\n"
          "  --dir-format T          フォルダ名の書式 (例: \"@Y年\\@Y年@M月\\@Y-@M-@D\")\n"
          "  --filename-format T     ファイル名の書式 (例: \"@Y-@M-@D_@h-@m-@s\")\n"
          "  --exts LIST             転送する拡張子 (既定: %1)\n"
          "  --sort 0|1              1: 書式のフォルダに分けて保存する\n"
          "  --rename 0|1            1: 書式のファイル名に変更する\n"
          "  --rotate 0|1            1: JPEG を EXIF の向きに合わせて無劣化で回転する\n"
          "  --overwrite 0|1|2       同名ファイル: 0 常に上書き, 1 常にスキップ,\n"
          "                          2 内容を比較し、異なっていたら名前を変更\n"
          "  --delete 0|1|2          転送後に転送元を削除: 0 しない, 1 確認してから, 2 確認せずに\n"
          "  --figure N              名前を変更するときに付ける番号の桁数\n"
          "  --min-size KB           これより小さいファイルは転送しない (KB)\n"
          "  --time-shift [+|-]HH:MM[:SS]\n"
          "                          カメラの時計のずれを補正する: 名前に使う撮影日時を\n"
          "                          この転送だけずらす (例: -1:00 は 1 時間戻す)\n"
          "  --camera PORT           USB などでつないだカメラ・スマートフォンから転送する "
          "(libgphoto2).\n"
          "                          PORT: usb:BUS,DEV, ptpip:HOST, disk:/フォルダ, または auto\n"
          "                          (つながっているカメラが 1 台のとき). ポートの一覧は\n"
          "                          gphoto2 コマンドの自動検出 (auto-detect) で表示されます\n"
          "  --camera-model NAME     カメラの機種名 (libgphoto2 のドライバ名; 既定は自動検出)\n"
          "  --new-only 0|1          1: 取り込みの記録にある, "
          "同じカードの同じ大きさ・日時のファイルは\n"
          "                          転送しない (保存先で移動・削除したファイルも戻さない)\n"
          "  --list                  転送はせず, 転送するはずの撮影を 1 行ずつ表示する:\n"
          "                          撮影日時<TAB>new|imported<TAB>パス[<TAB>パス…]\n"
          "                          (パスはカードの最上位からの相対パス)\n"
          "  --files-from FILE       FILE (- は標準入力) に 1 行ずつ書かれたパスの撮影だけを\n"
          "                          転送する (--list の行もそのまま使える). 同じ撮影の\n"
          "                          ファイルも一緒に転送する\n"
          "  --forget-card DIR       転送はせず, DIR のカードの取り込みの記録を消す\n"
          "  --verify DIR            転送はせず, 保存フォルダ DIR の .lumidrop/ にある記録 "
          "(転送ごとの\n"
          "                          SHA-256) で, "
          "取り込んだファイルが見つかり内容が変わっていないか\n"
          "                          検査する. すべて一致すれば終了コード 0\n"
          "  --db FILE               メーカー・機種情報データベースのファイル\n"
          "                          (既定: ~/.local/share/Quillet/Lumidrop/MakerAndCameraDB.txt)\n"
          "  -h, --help              この説明を表示する\n"
          "新しいメーカー・機種の振り分け用の名称は端末で尋ね, Lumidrop と同じ\n"
          "データベースに保存します (端末でなければ EXIF の名称をそのまま使います).\n"
          "Ctrl-C で転送を中止します (処理中のファイルは最後まで転送されます).\n"
          "終了コード: 0 成功, 1 エラーあり, 2 使い方の誤り, 130 中止.\n"),
      {WrappedDefaultExts()});
}

}  // namespace lumidrop
