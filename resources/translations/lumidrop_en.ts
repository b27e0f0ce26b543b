<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>AboutPage</name>
    <message>
        <source>Lumidropについて</source>
        <translation>About Lumidrop</translation>
    </message>
    <message>
        <source>Lumidrop</source>
        <translation>Lumidrop</translation>
    </message>
    <message>
        <source>Quilletホームページへ</source>
        <translation>Quillet home page</translation>
    </message>
    <message>
        <source>起動時にスプラッシュウインドウを表示する</source>
        <translation>Show the splash window at start</translation>
    </message>
    <message>
        <source>マニュアルを表示</source>
        <translation>Manual</translation>
    </message>
</context>
<context>
    <name>Camera</name>
    <message>
        <source>カメラが複数つながっています. --camera でポートを指定してください:</source>
        <translation>More than one camera is connected. Name its port with --camera:</translation>
    </message>
    <message>
        <source>カメラは他のプログラムが使っています (ファイルマネージャーで開いているときは取り外してください): %1</source>
        <translation>The camera is in use by another program (if a file manager shows it, unmount it there): %1</translation>
    </message>
    <message>
        <source>カメラが見つかりません: %1</source>
        <translation>No camera found: %1</translation>
    </message>
    <message>
        <source>カメラに接続できません: %1 (%2)</source>
        <translation>Cannot connect to the camera: %1 (%2)</translation>
    </message>
    <message>
        <source>カメラのファイルの一覧を読めません: %1 (%2)</source>
        <translation>Cannot list the camera&apos;s files: %1 (%2)</translation>
    </message>
    <message>
        <source>カメラが示した名前のうち %1 件はファイル名に使えないため転送しません.</source>
        <translation>%1 of the names the camera gave cannot be used as file names; those files are not transferred.</translation>
    </message>
    <message>
        <source>カメラのファイルを置く一時フォルダを作れません: %1 (%2)</source>
        <translation>Cannot make the temporary folder for the camera&apos;s files: %1 (%2)</translation>
    </message>
    <message>
        <source>カメラのファイルを読めません (同じ撮影のファイルはカメラに残します): %1</source>
        <translation>Cannot read the camera&apos;s file (the files of the same shot stay on the camera): %1</translation>
    </message>
    <message>
        <source>カメラのファイルを一時的に置く空きが足りません: %1 (%2 必要)</source>
        <translation>Not enough free space for the camera&apos;s files: %1 (%2 needed)</translation>
    </message>
    <message>
        <source>カメラから読み込めなくなりました (%1). 読み込めたファイルだけを転送し, カメラのファイルは削除しません.</source>
        <translation>Reading from the camera stopped (%1). Only the files read are transferred, and no file is deleted from the camera.</translation>
    </message>
    <message>
        <source>カメラ「%1」は他のプログラムが使っています.</source>
        <translation>The camera &quot;%1&quot; is in use by another program.</translation>
    </message>
    <message>
        <source>カメラ「%1」に接続できません.
(%2)</source>
        <translation>Cannot connect to the camera &quot;%1&quot;.
(%2)</translation>
    </message>
    <message>
        <source>カメラ「%1」のファイルの一覧を読めません.
(%2)</source>
        <translation>Cannot list the files of the camera &quot;%1&quot;.
(%2)</translation>
    </message>
    <message>
        <source>カメラのファイルを置く一時フォルダを作れません.
%1
(%2)</source>
        <translation>Cannot make the temporary folder for the camera&apos;s files.
%1
(%2)</translation>
    </message>
    <message>
        <source>カメラ「%1」から画像ファイルを読み込んでいます...</source>
        <translation>Reading the pictures from the camera &quot;%1&quot;...</translation>
    </message>
    <message>
        <source>キャンセル</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>カメラからの読み込み</source>
        <translation>Reading from the camera</translation>
    </message>
    <message>
        <source>カメラのファイルを一時的に置く空きが足りません.
%1</source>
        <translation>Not enough free space for the camera&apos;s files.
%1</translation>
    </message>
    <message>
        <source>カメラ「%1」のファイルのうち %2 件を読み込めませんでした.
読み込めたファイルだけを転送し, 読み込めなかったファイルと同じ撮影のファイルはカメラに残します.</source>
        <translation>%2 files of the camera &quot;%1&quot; could not be read.
Only the files read are transferred; the files of the same shot as an unread file stay on the camera.</translation>
    </message>
    <message>
        <source>カメラから読み込み中  %1 / %2</source>
        <translation>Reading from the camera  %1 / %2</translation>
    </message>
</context>
<context>
    <name>ChooseFiles</name>
    <message>
        <source>転送元: %1</source>
        <translation>Source: %1</translation>
    </message>
    <message>
        <source>%1 / %2 件の撮影を選択 (%3 ファイル, %4)</source>
        <translation>%1 of %2 shots chosen (%3 files, %4)</translation>
    </message>
    <message>
        <source>(撮影日時と取り込みの記録を読み込み中...)</source>
        <translation>(reading shooting times and the import record...)</translation>
    </message>
    <message>
        <source>プレビュー</source>
        <translation>Preview</translation>
    </message>
    <message>
        <source>読み込み中...</source>
        <translation>Reading...</translation>
    </message>
    <message>
        <source>表示できる画像がありません</source>
        <translation>No picture to show</translation>
    </message>
    <message>
        <source>%1&#x3000;%2 件</source>
        <translation>%1 — %2 shots</translation>
    </message>
    <message>
        <source>取り込み済み</source>
        <translation>Imported</translation>
    </message>
    <message>
        <source>大きく表示</source>
        <translation>Show large</translation>
    </message>
    <message>
        <source>保存先のファイルを検査</source>
        <translation>Check the saved copies</translation>
    </message>
    <message>
        <source>保存先の %1 件のファイルは取り込んだときのままです.</source>
        <translation>The %1 saved copies are as they were imported.</translation>
    </message>
    <message>
        <source>取り込み済み: %1</source>
        <translation>Imported: %1</translation>
    </message>
</context>
<context>
    <name>ChooseFilesWindow</name>
    <message>
        <source>取り込むファイルの選択</source>
        <translation>Choose files to import</translation>
    </message>
    <message>
        <source>転送元</source>
        <translation>Source</translation>
    </message>
    <message>
        <source>新しいファイルを選択</source>
        <translation>Select new files</translation>
    </message>
    <message>
        <source>すべて選択</source>
        <translation>Select all</translation>
    </message>
    <message>
        <source>選択を解除</source>
        <translation>Select none</translation>
    </message>
    <message>
        <source>取り込み済みを隠す</source>
        <translation>Hide imported</translation>
    </message>
    <message>
        <source>大きさ</source>
        <translation>Size</translation>
    </message>
    <message>
        <source>読み込み中...</source>
        <translation>Reading...</translation>
    </message>
    <message>
        <source>転送開始</source>
        <translation>Transfer</translation>
    </message>
    <message>
        <source>キャンセル</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>Confirm</name>
    <message>
        <source>転送対象のファイルが %1 あります.</source>
        <translation>%1 files to transfer.</translation>
    </message>
    <message>
        <source>%1ドライブにデジタルカメラ（リムーバブルディスク）を検出しました.</source>
        <translation>A digital camera (removable disk) was found: %1.</translation>
    </message>
    <message>
        <source>デジタルカメラ（リムーバブルディスク）の検出</source>
        <translation>Digital camera (removable disk) found</translation>
    </message>
    <message>
        <source>任意フォルダからの取り込み</source>
        <translation>Import from a folder</translation>
    </message>
    <message>
        <source>任意のフォルダから画像ファイルを取り込みます.</source>
        <translation>Pictures are imported from a folder of your choice.</translation>
    </message>
    <message>
        <source>撮影日時の補正の分と秒には 0 から 59 までの数を入力してください。</source>
        <translation>Enter the minutes and seconds of the capture time correction as numbers from 0 to 59.</translation>
    </message>
</context>
<context>
    <name>Database</name>
    <message>
        <source>振り分けデータベースが通常のファイルではないため、読み込みませんでした. [ %1 ]</source>
        <translation>The maker and camera database is not a regular file and was not read. [ %1 ]</translation>
    </message>
    <message>
        <source>振り分けデータベースをそのまま書き換えられないため、元の内容を %1 に残しました.</source>
        <translation>The maker and camera database could not be rewritten in place; its earlier contents were kept in %1.</translation>
    </message>
</context>
<context>
    <name>DatabaseEditor</name>
    <message>
        <source>変更を保存しますか？</source>
        <translation>Save the changes?</translation>
    </message>
    <message>
        <source>ファイルを保存できませんでした.
%1</source>
        <translation>The file could not be saved.
%1</translation>
    </message>
</context>
<context>
    <name>DatabaseEditorDialog</name>
    <message>
        <source>メーカー・カメラ機種情報データベースの編集</source>
        <translation>Edit the maker and camera database</translation>
    </message>
    <message>
        <source>マニュアルを表示</source>
        <translation>Manual</translation>
    </message>
    <message>
        <source>保存</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>閉じる</source>
        <translation>Close</translation>
    </message>
</context>
<context>
    <name>Dialogs</name>
    <message>
        <source>バックアップ先には、保存フォルダと重ならないフォルダを指定してください.</source>
        <translation>Choose a backup folder that is neither the save folder nor inside it, nor holds it.</translation>
    </message>
    <message>
        <source>正の整数を入力してください。</source>
        <translation>Enter a positive whole number.</translation>
    </message>
    <message>
        <source>エラー</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>ファイルを開く</source>
        <translation>Open a file</translation>
    </message>
    <message>
        <source>実行ファイル(*)</source>
        <translation>Programs (*)</translation>
    </message>
    <message>
        <source>すべてのファイル(*)</source>
        <translation>All files (*)</translation>
    </message>
    <message>
        <source>保存フォルダの選択</source>
        <translation>Choose the save folder</translation>
    </message>
    <message>
        <source>バックアップ先の選択</source>
        <translation>Choose the backup folder</translation>
    </message>
    <message>
        <source>バックアップ先には、転送元の媒体にないフォルダを指定してください.</source>
        <translation>Choose a backup folder that is not on the medium being imported.</translation>
    </message>
</context>
<context>
    <name>ExtendedConfirmDialog</name>
    <message>
        <source>リムーバブルディスクの検出</source>
        <translation>Removable disk found</translation>
    </message>
    <message>
        <source>Xドライブにリムーバブルディスクを検出しました</source>
        <translation>A removable disk was found: X</translation>
    </message>
    <message>
        <source>転送対象のファイルがXXXXあります</source>
        <translation>XXXX files to transfer</translation>
    </message>
    <message>
        <source>下記の設定でファイルの転送を開始する場合は</source>
        <translation>To transfer the files with the settings below,</translation>
    </message>
    <message>
        <source>[ 転送開始 ] をクリックしてください.</source>
        <translation>click [ Transfer ].</translation>
    </message>
    <message>
        <source>ファイル転送設定</source>
        <translation>Transfer settings</translation>
    </message>
    <message>
        <source>保存フォルダ</source>
        <translation>Save folder</translation>
    </message>
    <message>
        <source>...</source>
        <translation>...</translation>
    </message>
    <message>
        <source>バックアップ先</source>
        <translation>Backup folder</translation>
    </message>
    <message>
        <source>すべてのファイルを保存フォルダと同じ名前でここにも保存します（空欄ならバックアップしません）</source>
        <translation>Every file is also saved here under the same name as in the save folder (empty: no backup)</translation>
    </message>
    <message>
        <source>バックアップしない</source>
        <translation>No backup</translation>
    </message>
    <message>
        <source>フォルダ振り分けを行なう</source>
        <translation>Sort into folders</translation>
    </message>
    <message>
        <source>フォルダ名フォーマット</source>
        <translation>Folder name format</translation>
    </message>
    <message>
        <source>ファイル名を変更する</source>
        <translation>Rename the files</translation>
    </message>
    <message>
        <source>ファイル名フォーマット</source>
        <translation>File name format</translation>
    </message>
    <message>
        <source>転送するファイルの拡張子</source>
        <translation>Extensions of the files to transfer</translation>
    </message>
    <message>
        <source>同名ファイルの処理</source>
        <translation>Files with the same name</translation>
    </message>
    <message>
        <source>常に上書き</source>
        <translation>Always overwrite</translation>
    </message>
    <message>
        <source>常にスキップ</source>
        <translation>Always skip</translation>
    </message>
    <message>
        <source>内容を比較し、異なっていたら名前を変更</source>
        <translation>Compare the contents and rename if they differ</translation>
    </message>
    <message>
        <source>同名ファイルへの付加数値の桁数</source>
        <translation>Digits of the number added to a taken name</translation>
    </message>
    <message>
        <source>キロバイト以下のファイル転送しない</source>
        <translation>Do not transfer files of this many kilobytes or less</translation>
    </message>
    <message>
        <source>ファイルの削除</source>
        <translation>Deleting the files</translation>
    </message>
    <message>
        <source>削除しない</source>
        <translation>Do not delete</translation>
    </message>
    <message>
        <source>削除確認ウインドウを表示する</source>
        <translation>Ask before deleting</translation>
    </message>
    <message>
        <source>確認せずに削除する</source>
        <translation>Delete without asking</translation>
    </message>
    <message>
        <source>転送後の処理</source>
        <translation>After the transfer</translation>
    </message>
    <message>
        <source>何もしない</source>
        <translation>Do nothing</translation>
    </message>
    <message>
        <source>保存フォルダを開く</source>
        <translation>Open the save folder</translation>
    </message>
    <message>
        <source>ファイル名を指定して実行する</source>
        <translation>Run a program</translation>
    </message>
    <message>
        <source>転送先フォルダを全て開く</source>
        <translation>Open every folder written to</translation>
    </message>
    <message>
        <source>実行するファイル名</source>
        <translation>Program to run</translation>
    </message>
    <message>
        <source>転送結果ウインドウを表示する</source>
        <translation>Show the transfer result window</translation>
    </message>
    <message>
        <source>新しいファイルだけ転送する</source>
        <translation>Transfer only new files</translation>
    </message>
    <message>
        <source>取り込みの記録にある、同じカードの同じファイルは転送しません（保存先で移動・削除したファイルも戻しません）</source>
        <translation>Files of the same card that the import record holds are not transferred again (files moved or deleted in the save folder do not come back)</translation>
    </message>
    <message>
        <source>画像の自動回転（JPEGのみ・劣化なし・EXIF内に回転情報が含まれる場合のみ）</source>
        <translation>Turn pictures upright (JPEG only, lossless, only where EXIF holds the orientation)</translation>
    </message>
    <message>
        <source>撮影日時の補正</source>
        <translation>Capture time correction</translation>
    </message>
    <message>
        <source>カメラの時計がずれていたときに、この転送だけ名前に使う撮影日時をずらします</source>
        <translation>When the camera&apos;s clock was wrong, moves the capture times used for names, for this transfer only</translation>
    </message>
    <message>
        <source>+</source>
        <translation>+</translation>
    </message>
    <message>
        <source>-</source>
        <translation>-</translation>
    </message>
    <message>
        <source>時間</source>
        <translation>hours</translation>
    </message>
    <message>
        <source>分</source>
        <translation>minutes</translation>
    </message>
    <message>
        <source>秒</source>
        <translation>seconds</translation>
    </message>
    <message>
        <source>マニュアルを表示</source>
        <translation>Manual</translation>
    </message>
    <message>
        <source>転送開始</source>
        <translation>Transfer</translation>
    </message>
    <message>
        <source>キャンセル</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>選択...</source>
        <translation>Choose...</translation>
    </message>
    <message>
        <source>転送するファイルを一覧から選びます</source>
        <translation>Choose the files to transfer from a list</translation>
    </message>
</context>
<context>
    <name>FileNamesPage</name>
    <message>
        <source>ファイル名に関する設定</source>
        <translation>File names</translation>
    </message>
    <message>
        <source>ファイル名を変更する</source>
        <translation>Rename the files</translation>
    </message>
    <message>
        <source>ファイル名フォーマット</source>
        <translation>File name format</translation>
    </message>
    <message>
        <source>転送するファイルの拡張子</source>
        <translation>Extensions of the files to transfer</translation>
    </message>
    <message>
        <source>サイドカーを追加</source>
        <translation>Add sidecars</translation>
    </message>
    <message>
        <source>XMP・THM・AAE (編集ソフトやカメラ、スマートフォンが写真や動画に添えるファイル) を一覧に加えます</source>
        <translation>Adds XMP, THM and AAE (the files that editors, cameras and phones put beside pictures and movies) to the list</translation>
    </message>
    <message>
        <source>同名ファイルの処理</source>
        <translation>Files with the same name</translation>
    </message>
    <message>
        <source>常に上書き</source>
        <translation>Always overwrite</translation>
    </message>
    <message>
        <source>常にスキップ</source>
        <translation>Always skip</translation>
    </message>
    <message>
        <source>内容を比較し、異なっていたら名前を変更</source>
        <translation>Compare the contents and rename if they differ</translation>
    </message>
    <message>
        <source>同名ファイルへの付加数値の桁数</source>
        <translation>Digits of the number added to a taken name</translation>
    </message>
    <message>
        <source>マニュアルを表示</source>
        <translation>Manual</translation>
    </message>
</context>
<context>
    <name>FoldersPage</name>
    <message>
        <source>フォルダ処理に関する設定</source>
        <translation>Folders</translation>
    </message>
    <message>
        <source>保存フォルダ</source>
        <translation>Save folder</translation>
    </message>
    <message>
        <source>...</source>
        <translation>...</translation>
    </message>
    <message>
        <source>バックアップ先</source>
        <translation>Backup folder</translation>
    </message>
    <message>
        <source>すべてのファイルを保存フォルダと同じ名前でここにも保存します（空欄ならバックアップしません）</source>
        <translation>Every file is also saved here under the same name as in the save folder (empty: no backup)</translation>
    </message>
    <message>
        <source>バックアップしない</source>
        <translation>No backup</translation>
    </message>
    <message>
        <source>フォルダ振り分けを行なう</source>
        <translation>Sort into folders</translation>
    </message>
    <message>
        <source>フォルダ名フォーマット</source>
        <translation>Folder name format</translation>
    </message>
    <message>
        <source>マニュアルを表示</source>
        <translation>Manual</translation>
    </message>
</context>
<context>
    <name>ImportCommand</name>
    <message>
        <source>ファイル名: %1</source>
        <translation>File: %1</translation>
    </message>
    <message>
        <source>エラー: %1</source>
        <translation>Error: %1</translation>
    </message>
    <message>
        <source>転送元の画像ファイルを削除します. よろしいですか？ [y/N]: </source>
        <translation>The source pictures will be deleted. Go ahead? [y/N]: </translation>
    </message>
    <message>
        <source>エラー%1</source>
        <translation>Error %1</translation>
    </message>
    <message>
        <source>取り込みの記録を使えません (%1): %2</source>
        <translation>The import record cannot be used (%1): %2</translation>
    </message>
    <message>
        <source>取り込みの記録を使えません: %1</source>
        <translation>The import record cannot be used: %1</translation>
    </message>
    <message>
        <source>取り込みの記録から %1 件を消しました (%2).</source>
        <translation>%1 entries removed from the import record (%2).</translation>
    </message>
    <message>
        <source>使い方は lumidrop-import --help で表示されます.</source>
        <translation>lumidrop-import --help shows how to use it.</translation>
    </message>
    <message>
        <source>転送元フォルダを読めません: %1</source>
        <translation>Cannot read the source folder: %1</translation>
    </message>
    <message>
        <source>指定されたフォルダには転送対象のファイルが存在しませんでした.</source>
        <translation>The folder holds no files to transfer.</translation>
    </message>
    <message>
        <source>転送元フォルダは1つだけ指定してください: %1</source>
        <translation>Name only one source folder: %1</translation>
    </message>
    <message>
        <source>不明なオプションです: %1</source>
        <translation>Unknown option: %1</translation>
    </message>
    <message>
        <source>オプションに値がありません: %1</source>
        <translation>The option has no value: %1</translation>
    </message>
    <message>
        <source>%1 には 0 から %2 までの整数を指定してください: %3</source>
        <translation>%1 takes a whole number from 0 to %2: %3</translation>
    </message>
    <message>
        <source>%1 には [+|-]時:分[:秒] の形で指定してください: %2</source>
        <translation>%1 takes [+|-]hours:minutes[:seconds]: %2</translation>
    </message>
    <message>
        <source>%1 は転送元や他の操作と同時に指定できません.</source>
        <translation>%1 cannot be given with a source or another operation.</translation>
    </message>
    <message>
        <source>転送元フォルダと --camera は同時に指定できません.</source>
        <translation>A source folder and --camera cannot be given together.</translation>
    </message>
    <message>
        <source>--camera-model は --camera と一緒に指定してください.</source>
        <translation>--camera-model needs --camera.</translation>
    </message>
    <message>
        <source>転送元フォルダを指定してください.</source>
        <translation>Name the source folder.</translation>
    </message>
    <message>
        <source>一覧のファイルを読めません: %1 (%2)</source>
        <translation>Cannot read the list: %1 (%2)</translation>
    </message>
    <message>
        <source>このオプションは値を取りません: %1</source>
        <translation>This option takes no value: %1</translation>
    </message>
    <message>
        <source>--list と --files-from は同時に指定できません.</source>
        <translation>--list and --files-from cannot be given together.</translation>
    </message>
    <message>
        <source>使い方: lumidrop-import [オプション] 転送元フォルダ
       lumidrop-import [オプション] --camera ポート [--camera-model 機種]
       lumidrop-import --verify 保存フォルダ
       lumidrop-import --forget-card 転送元フォルダ
転送元フォルダ (またはカメラ) の画像・動画ファイルを、撮影日時で名前を付けて保存フォルダへ転送します.
設定は Lumidrop の設定を使い、次のオプションはこの転送だけに効きます.
  --save-dir DIR          保存フォルダ
  --backup-dir DIR        バックアップ先: すべてのファイルを保存フォルダと同じ
                          名前でここにも保存する (&quot;&quot; でバックアップしない)
  --dir-format T          フォルダ名の書式 (例: &quot;@Y年\@Y年@M月\@Y-@M-@D&quot;)
  --filename-format T     ファイル名の書式 (例: &quot;@Y-@M-@D_@h-@m-@s&quot;)
  --exts LIST             転送する拡張子 (既定: %1)
  --sort 0|1              1: 書式のフォルダに分けて保存する
  --rename 0|1            1: 書式のファイル名に変更する
  --rotate 0|1            1: JPEG を EXIF の向きに合わせて無劣化で回転する
  --overwrite 0|1|2       同名ファイル: 0 常に上書き, 1 常にスキップ,
                          2 内容を比較し、異なっていたら名前を変更
  --delete 0|1|2          転送後に転送元を削除: 0 しない, 1 確認してから, 2 確認せずに
  --figure N              名前を変更するときに付ける番号の桁数
  --min-size KB           これより小さいファイルは転送しない (KB)
  --time-shift [+|-]HH:MM[:SS]
                          カメラの時計のずれを補正する: 名前に使う撮影日時を
                          この転送だけずらす (例: -1:00 は 1 時間戻す)
  --camera PORT           USB などでつないだカメラ・スマートフォンから転送する (libgphoto2).
                          PORT: usb:BUS,DEV, ptpip:HOST, disk:/フォルダ, または auto
                          (つながっているカメラが 1 台のとき). ポートの一覧は
                          gphoto2 コマンドの自動検出 (auto-detect) で表示されます
  --camera-model NAME     カメラの機種名 (libgphoto2 のドライバ名; 既定は自動検出)
  --new-only 0|1          1: 取り込みの記録にある, 同じカードの同じ大きさ・日時のファイルは
                          転送しない (保存先で移動・削除したファイルも戻さない)
  --list                  転送はせず, 転送するはずの撮影を 1 行ずつ表示する:
                          撮影日時&lt;TAB&gt;new|imported&lt;TAB&gt;パス[&lt;TAB&gt;パス…]
                          (パスはカードの最上位からの相対パス)
  --files-from FILE       FILE (- は標準入力) に 1 行ずつ書かれたパスの撮影だけを
                          転送する (--list の行もそのまま使える). 同じ撮影の
                          ファイルも一緒に転送する
  --forget-card DIR       転送はせず, DIR のカードの取り込みの記録を消す
  --verify DIR            転送はせず, 保存フォルダ DIR の .lumidrop/ にある記録 (転送ごとの
                          SHA-256) で, 取り込んだファイルが見つかり内容が変わっていないか
                          検査する. すべて一致すれば終了コード 0
  --db FILE               メーカー・機種情報データベースのファイル
                          (既定: ~/.local/share/Quillet/Lumidrop/MakerAndCameraDB.txt)
  -h, --help              この説明を表示する
新しいメーカー・機種の振り分け用の名称は端末で尋ね, Lumidrop と同じ
データベースに保存します (端末でなければ EXIF の名称をそのまま使います).
Ctrl-C で転送を中止します (処理中のファイルは最後まで転送されます).
終了コード: 0 成功, 1 エラーあり, 2 使い方の誤り, 130 中止.
</source>
        <translation>Usage: lumidrop-import [options] SOURCE-FOLDER
       lumidrop-import [options] --camera PORT [--camera-model MODEL]
       lumidrop-import --verify SAVE-FOLDER
       lumidrop-import --forget-card SOURCE-FOLDER
Transfers the pictures and movies of the source folder (or camera) into the save folder,
named by their capture dates.
Lumidrop&apos;s settings apply; these options change them for this transfer only.
  --save-dir DIR          save folder
  --backup-dir DIR        backup folder: every file is also saved here under the
                          same name as in the save folder (&quot;&quot; for no backup)
  --dir-format T          folder name format (e.g. &quot;@Y\@Y-@M\@Y-@M-@D&quot;)
  --filename-format T     file name format (e.g. &quot;@Y-@M-@D_@h-@m-@s&quot;)
  --exts LIST             extensions to transfer (default: %1)
  --sort 0|1              1: save into the folders of the folder format
  --rename 0|1            1: rename the files by the file name format
  --rotate 0|1            1: turn JPEGs upright by their EXIF orientation, losslessly
  --overwrite 0|1|2       a file of the same name: 0 always overwrite, 1 always skip,
                          2 compare the contents and rename if they differ
  --delete 0|1|2          delete the sources afterwards: 0 no, 1 after asking, 2 without asking
  --figure N              digits of the number added to a taken name
  --min-size KB           do not transfer files of this size or smaller (KB)
  --time-shift [+|-]HH:MM[:SS]
                          correct a camera clock: move the capture times used for
                          names, for this transfer only (e.g. -1:00 goes back 1 hour)
  --camera PORT           transfer from a camera or phone on USB or the network (libgphoto2).
                          PORT: usb:BUS,DEV, ptpip:HOST, disk:/FOLDER, or auto
                          (when one camera is connected). The gphoto2 command&apos;s
                          auto-detect lists the ports
  --camera-model NAME     the camera&apos;s model (libgphoto2&apos;s driver name; detected by default)
  --new-only 0|1          1: do not transfer files of the same card with the same size and
                          time that the import record holds (files moved or deleted in the
                          save folder do not come back)
  --list                  no transfer: print the shots a transfer would take, one a line:
                          TIME&lt;TAB&gt;new|imported&lt;TAB&gt;PATH[&lt;TAB&gt;PATH...]
                          (paths relative to the card&apos;s top folder)
  --files-from FILE       transfer only the shots of the paths listed in FILE, one a line
                          (- for standard input; lines of --list are taken as they are);
                          the other files of their shots go with them
  --forget-card DIR       no transfer: remove the import record of the card in DIR
  --verify DIR            no transfer: check with the records in DIR/.lumidrop/ (SHA-256
                          per transfer) that the imported files are there and unchanged;
                          exit status 0 when all match
  --db FILE               the maker and camera database file
                          (default: ~/.local/share/Quillet/Lumidrop/MakerAndCameraDB.txt)
  -h, --help              show this help
Sorting names for new makers and models are asked for on the terminal and saved in
the database Lumidrop uses (without a terminal, the EXIF names are used as they are).
Ctrl-C stops the transfer (the file in hand is finished).
Exit status: 0 success, 1 errors, 2 wrong usage, 130 cancelled.
</translation>
    </message>
    <message>
        <source>転送元にない, または転送対象でないファイルです: %1</source>
        <translation>Not a file to transfer in the source: %1</translation>
    </message>
</context>
<context>
    <name>NewName</name>
    <message>
        <source>新しいカメラメーカーの情報を検出しました.</source>
        <translation>A new camera maker was found.</translation>
    </message>
    <message>
        <source>メーカーの検出</source>
        <translation>Maker found</translation>
    </message>
    <message>
        <source>カメラメーカーの新規登録</source>
        <translation>New camera maker</translation>
    </message>
    <message>
        <source>EXIF内のメーカー名</source>
        <translation>Maker name in EXIF</translation>
    </message>
    <message>
        <source>振り分け用のメーカー名</source>
        <translation>Maker name for sorting</translation>
    </message>
    <message>
        <source>新しいカメラ機種の情報を検出しました.</source>
        <translation>A new camera model was found.</translation>
    </message>
    <message>
        <source>機種の検出</source>
        <translation>Model found</translation>
    </message>
    <message>
        <source>カメラ機種の新規登録</source>
        <translation>New camera model</translation>
    </message>
    <message>
        <source>EXIF内のカメラ機種名</source>
        <translation>Camera model name in EXIF</translation>
    </message>
    <message>
        <source>振り分け用のカメラ機種名</source>
        <translation>Camera model name for sorting</translation>
    </message>
</context>
<context>
    <name>NewSortingNameDialog</name>
    <message>
        <source>データの新規登録</source>
        <translation>New entry</translation>
    </message>
    <message>
        <source>ファイル名</source>
        <translation>File</translation>
    </message>
    <message>
        <source>オリジナルデータ</source>
        <translation>As found</translation>
    </message>
    <message>
        <source>変更後のデータ</source>
        <translation>To use</translation>
    </message>
    <message>
        <source>マニュアルを表示</source>
        <translation>Manual</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>Notices</name>
    <message>
        <source>転送対象のファイルが %1 あります. 転送を開始します.</source>
        <translation>%1 files to transfer. The transfer begins.</translation>
    </message>
    <message>
        <source>%1 中 %2 のファイルを転送しました. %3 のファイルの転送をスキップしました.</source>
        <translation>%2 of %1 files transferred. %3 files skipped.</translation>
    </message>
    <message>
        <source>画像の転送が終わりました.</source>
        <translation>The transfer has finished.</translation>
    </message>
    <message>
        <source>画像の転送を中止しました.</source>
        <translation>The transfer was cancelled.</translation>
    </message>
    <message>
        <source>画像の転送に失敗しました.</source>
        <translation>The transfer failed.</translation>
    </message>
    <message>
        <source>フォルダを開く</source>
        <translation>Open folder</translation>
    </message>
    <message>
        <source>%1 個のファイルを削除しました.</source>
        <translation>%1 files deleted.</translation>
    </message>
    <message>
        <source> %1 個のファイルは削除できなかったため、残しました.</source>
        <translation> %1 files could not be deleted and were kept.</translation>
    </message>
    <message>
        <source>転送元のファイルを削除しました.</source>
        <translation>The source files were deleted.</translation>
    </message>
    <message>
        <source>フォルダを開くプログラムが見つかりません.
%1</source>
        <translation>No program was found to open the folder.
%1</translation>
    </message>
    <message>
        <source> %1 のファイルの転送に失敗しました.</source>
        <translation> %1 files failed.</translation>
    </message>
</context>
<context>
    <name>Settings</name>
    <message>
        <source>次の文字は使えません.
 / : , ; * ? &quot; &lt; &gt; |</source>
        <translation>These characters cannot be used:
 / : , ; * ? &quot; &lt; &gt; |</translation>
    </message>
    <message>
        <source>次の文字は使えません.
\ / : , ; * ? &quot; &lt; &gt; |</source>
        <translation>These characters cannot be used:
\ / : , ; * ? &quot; &lt; &gt; |</translation>
    </message>
    <message>
        <source>設定ファイル %1 を読み取れないため、既定の設定で動作します.
元の内容は %2 に残してあります.</source>
        <translation>The settings file %1 cannot be read; the default settings are used.
Its contents were kept in %2.</translation>
    </message>
</context>
<context>
    <name>SettingsSheet</name>
    <message>
        <source>Lumidropの設定</source>
        <translation>Lumidrop settings</translation>
    </message>
    <message>
        <source>記録を消すカードのフォルダを選択してください.</source>
        <translation>Choose the folder of the card whose record is to be removed.</translation>
    </message>
    <message>
        <source>取り込みの記録を使えません.
%1</source>
        <translation>The import record cannot be used.
%1</translation>
    </message>
    <message>
        <source>取り込みの記録から %1 件を消しました.
(%2)</source>
        <translation>%1 entries removed from the import record.
(%2)</translation>
    </message>
</context>
<context>
    <name>SimpleConfirmDialog</name>
    <message>
        <source>リムーバブルディスクの検出</source>
        <translation>Removable disk found</translation>
    </message>
    <message>
        <source>Xドライブにリムーバブルディスクを検出しました</source>
        <translation>A removable disk was found: X</translation>
    </message>
    <message>
        <source>転送対象のファイルがXXXXあります</source>
        <translation>XXXX files to transfer</translation>
    </message>
    <message>
        <source>転送を開始する場合は [ 転送開始 ] をクリックしてください.</source>
        <translation>To transfer the files, click [ Transfer ].</translation>
    </message>
    <message>
        <source>マニュアルを表示</source>
        <translation>Manual</translation>
    </message>
    <message>
        <source>転送開始</source>
        <translation>Transfer</translation>
    </message>
    <message>
        <source>キャンセル</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>選択...</source>
        <translation>Choose...</translation>
    </message>
    <message>
        <source>転送するファイルを一覧から選びます</source>
        <translation>Choose the files to transfer from a list</translation>
    </message>
</context>
<context>
    <name>Startup</name>
    <message>
        <source>Wayland 用の Qt プラグインがありません. qt6-wayland パッケージをインストールしてください (sudo apt-get install qt6-wayland).</source>
        <translation>Qt&apos;s Wayland plugin is missing. Install the qt6-wayland package (sudo apt-get install qt6-wayland).</translation>
    </message>
    <message>
        <source>ディスプレイ %1 に接続できません. ウインドウなしで取り込むには lumidrop-import を使ってください.</source>
        <translation>Cannot connect to the display %1. To import without windows, use lumidrop-import.</translation>
    </message>
    <message>
        <source>デスクトップ環境が見つかりません (DISPLAY が設定されていません). ウインドウなしで取り込むには lumidrop-import を使ってください.</source>
        <translation>No desktop session found (DISPLAY is not set). To import without windows, use lumidrop-import.</translation>
    </message>
    <message>
        <source>このユーザー専用の実行用フォルダを用意できません (XDG_RUNTIME_DIR または %1/lumidrop-runtime).</source>
        <translation>Cannot set up this user&apos;s own runtime folder (XDG_RUNTIME_DIR or %1/lumidrop-runtime).</translation>
    </message>
</context>
<context>
    <name>TransferLog</name>
    <message>
        <source>転送元：%1</source>
        <translation>From: %1</translation>
    </message>
    <message>
        <source>転送先：%1</source>
        <translation>To: %1</translation>
    </message>
    <message>
        <source>バックアップ先のディレクトリの作成に失敗しました. [ %1 ]</source>
        <translation>The backup folder could not be made. [ %1 ]</translation>
    </message>
    <message>
        <source>バックアップ先が保存先と重なっているため、バックアップできません.</source>
        <translation>The backup folder overlaps the save folder; no backup can be made.</translation>
    </message>
    <message>
        <source>バックアップ先に内容の異なる同名ファイルがあるため、バックアップしませんでした. [ %1 ]</source>
        <translation>The backup folder holds another file of the same name; no backup was made. [ %1 ]</translation>
    </message>
    <message>
        <source>バックアップ先へのファイルの転送に失敗しました. [ %1 ]</source>
        <translation>The file could not be copied to the backup folder. [ %1 ]</translation>
    </message>
    <message>
        <source>名前の変更：同名ファイルに番号を付与</source>
        <translation>Renamed: number added to a taken name</translation>
    </message>
    <message>
        <source>画像が大きすぎるため、回転せずにそのまま転送しました.</source>
        <translation>The picture is too large to turn; it was transferred as it is.</translation>
    </message>
    <message>
        <source>画像のデータが壊れているため、回転せずにそのまま転送しました.</source>
        <translation>The picture&apos;s data are damaged; it was transferred as it is, not turned.</translation>
    </message>
    <message>
        <source>JPEG画像として読めないため、回転せずにそのまま転送しました.</source>
        <translation>The file cannot be read as a JPEG picture; it was transferred as it is, not turned.</translation>
    </message>
    <message>
        <source>サムネイルを回転できないため、回転せずにそのまま転送しました.</source>
        <translation>The thumbnail cannot be turned; the picture was transferred as it is.</translation>
    </message>
    <message>
        <source>画像の後に続くデータを移せないため、回転せずにそのまま転送しました.</source>
        <translation>The data after the picture cannot be carried over; it was transferred as it is, not turned.</translation>
    </message>
    <message>
        <source>画像の大きさが回転に合わないため、回転せずにそのまま転送しました.</source>
        <translation>The picture&apos;s size does not allow a lossless turn; it was transferred as it is.</translation>
    </message>
    <message>
        <source>スキップ：同名ファイルが存在</source>
        <translation>Skipped: a file of the same name exists</translation>
    </message>
    <message>
        <source>ファイル転送(自動回転)</source>
        <translation>Transfer (turned upright)</translation>
    </message>
    <message>
        <source>ファイル転送</source>
        <translation>Transfer</translation>
    </message>
    <message>
        <source>ファイルの転送に成功しました.</source>
        <translation>The file was transferred.</translation>
    </message>
    <message>
        <source>ファイルの転送に失敗しました.</source>
        <translation>The file could not be transferred.</translation>
    </message>
    <message>
        <source>保存先がこのファイル名を受け付けないため、転送しませんでした. [ %1 ]</source>
        <translation>The save disk does not accept this file name; the file was not transferred. [ %1 ]</translation>
    </message>
    <message>
        <source>転送先のディスクへの書き込みに失敗しました. [ %1 ]</source>
        <translation>Writing to the destination disk failed. [ %1 ]</translation>
    </message>
    <message>
        <source>処理がキャンセルされました.</source>
        <translation>Cancelled.</translation>
    </message>
    <message>
        <source>ファイルの削除  %1</source>
        <translation>Delete  %1</translation>
    </message>
    <message>
        <source>ファイルの削除に失敗しました.</source>
        <translation>The file could not be deleted.</translation>
    </message>
    <message>
        <source>転送先のファイルを確認できないため、削除しませんでした.</source>
        <translation>Its copy could not be confirmed; the file was not deleted.</translation>
    </message>
    <message>
        <source>同じ撮影の他のファイルが転送先で確認できないため、削除しませんでした.</source>
        <translation>Another file of the same shot could not be confirmed at the destination; the file was not deleted.</translation>
    </message>
    <message>
        <source>ファイルを削除しました.</source>
        <translation>The file was deleted.</translation>
    </message>
    <message>
        <source>中断された転送の一時ファイルを %1 個削除しました. [ %2 ]</source>
        <translation>%1 temporary files of an interrupted transfer were removed. [ %2 ]</translation>
    </message>
    <message>
        <source>取り込みの記録を書き込めませんでした. (%1)</source>
        <translation>The import record could not be written. (%1)</translation>
    </message>
    <message>
        <source>ディレクトリの作成に失敗しました. [ %1 ]</source>
        <translation>The folder could not be made. [ %1 ]</translation>
    </message>
    <message>
        <source>処理の途中でエラーが発生しました.</source>
        <translation>An error occurred during the transfer.</translation>
    </message>
    <message>
        <source>スキップ：取り込み済み  %1</source>
        <translation>Skipped: imported before  %1</translation>
    </message>
    <message>
        <source>画像ファイルの転送を開始します.</source>
        <translation>The transfer begins.</translation>
    </message>
    <message>
        <source>%1 の転送対象ファイルがあります.</source>
        <translation>%1 files to transfer.</translation>
    </message>
    <message>
        <source>取り込みの記録を使えません. 記録なしで転送します. (%1)</source>
        <translation>The import record cannot be used; the transfer goes on without it. (%1)</translation>
    </message>
    <message>
        <source>チェックサムファイルを書き込めませんでした. (%1)</source>
        <translation>The checksum file could not be written. (%1)</translation>
    </message>
    <message>
        <source>%1 中 %2 のファイルを転送しました.</source>
        <translation>%2 of %1 files transferred.</translation>
    </message>
    <message>
        <source>%1 中 %2 のファイルの転送をスキップしました.</source>
        <translation>%2 of %1 files skipped.</translation>
    </message>
    <message>
        <source>%1 中 %2 のファイルをバックアップしました.</source>
        <translation>%2 of %1 files backed up.</translation>
    </message>
    <message>
        <source>バックアップ先が転送元と同じ媒体にあるため、バックアップできません.</source>
        <translation>The backup folder is on the medium being imported; no backup can be made.</translation>
    </message>
    <message>
        <source>画像のスキャンが多すぎるため、回転せずにそのまま転送しました.</source>
        <translation>The picture has too many scans to turn; it was transferred as it is.</translation>
    </message>
    <message>
        <source>取り込みの記録を読めませんでした. (%1)</source>
        <translation>The ledger of imports could not be read. (%1)</translation>
    </message>
    <message>
        <source>転送元のファイルを読めないため、転送しませんでした. [ %1 ]</source>
        <translation>The source file cannot be read; it was not transferred. [ %1 ]</translation>
    </message>
    <message>
        <source>転送元が通常のファイルではないため、転送しませんでした. [ %1 ]</source>
        <translation>The source is not a regular file; it was not transferred. [ %1 ]</translation>
    </message>
    <message>
        <source>スキップ：最小サイズ未満  %1</source>
        <translation>Skipped: below the minimum size  %1</translation>
    </message>
    <message>
        <source>スキップ：同じ撮影の画像が同名ファイルのため転送されず</source>
        <translation>Skipped: its picture was not transferred, a file of the same name exists</translation>
    </message>
    <message>
        <source>%1 中 %2 のファイルの転送に失敗しました.</source>
        <translation>%2 of %1 files failed to transfer.</translation>
    </message>
    <message>
        <source>スキップ：選択されていないファイル  %1</source>
        <translation>Skipped: not chosen  %1</translation>
    </message>
</context>
<context>
    <name>TransferPage</name>
    <message>
        <source>転送に関する設定</source>
        <translation>Transfer</translation>
    </message>
    <message>
        <source>キロバイト以下のファイル転送しない</source>
        <translation>Do not transfer files of this many kilobytes or less</translation>
    </message>
    <message>
        <source>画像の自動回転（JPEGのみ・劣化なし・EXIF内に回転情報が含まれる場合のみ）</source>
        <translation>Turn pictures upright (JPEG only, lossless, only where EXIF holds the orientation)</translation>
    </message>
    <message>
        <source>ファイルの削除</source>
        <translation>Deleting the files</translation>
    </message>
    <message>
        <source>削除しない</source>
        <translation>Do not delete</translation>
    </message>
    <message>
        <source>削除確認ウインドウを表示する</source>
        <translation>Ask before deleting</translation>
    </message>
    <message>
        <source>確認せずに削除する</source>
        <translation>Delete without asking</translation>
    </message>
    <message>
        <source>転送結果ウインドウを表示する</source>
        <translation>Show the transfer result window</translation>
    </message>
    <message>
        <source>新しいファイルだけ転送する</source>
        <translation>Transfer only new files</translation>
    </message>
    <message>
        <source>取り込みの記録にある、同じカードの同じファイルは転送しません（保存先で移動・削除したファイルも戻しません）</source>
        <translation>Files of the same card that the import record holds are not transferred again (files moved or deleted in the save folder do not come back)</translation>
    </message>
    <message>
        <source>カードの記録を消す...</source>
        <translation>Forget a card...</translation>
    </message>
    <message>
        <source>選んだカードの取り込みの記録を消します. そのカードのファイルは次の転送で再び転送されます</source>
        <translation>Removes the import record of the chosen card; its files are transferred again next time</translation>
    </message>
    <message>
        <source>転送後の処理</source>
        <translation>After the transfer</translation>
    </message>
    <message>
        <source>何もしない</source>
        <translation>Do nothing</translation>
    </message>
    <message>
        <source>保存フォルダを開く</source>
        <translation>Open the save folder</translation>
    </message>
    <message>
        <source>ファイル名を指定して実行する</source>
        <translation>Run a program</translation>
    </message>
    <message>
        <source>転送先フォルダを全て開く</source>
        <translation>Open every folder written to</translation>
    </message>
    <message>
        <source>実行するファイル名</source>
        <translation>Program to run</translation>
    </message>
    <message>
        <source>...</source>
        <translation>...</translation>
    </message>
    <message>
        <source>マニュアルを表示</source>
        <translation>Manual</translation>
    </message>
</context>
<context>
    <name>TransferProgress</name>
    <message>
        <source>エラー%1</source>
        <translation>Error %1</translation>
    </message>
    <message>
        <source>エラー</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>残り 約 %1 秒</source>
        <translation>About %1 s left</translation>
    </message>
    <message>
        <source>残り 約 %1 分 %2 秒</source>
        <translation>About %1 min %2 s left</translation>
    </message>
    <message>
        <source>残り 約 %1 時間 %2 分</source>
        <translation>About %1 h %2 min left</translation>
    </message>
    <message>
        <source>このファイル：%1 / %2</source>
        <translation>This file: %1 / %2</translation>
    </message>
    <message>
        <source>全体：%1 / %2</source>
        <translation>All: %1 / %2</translation>
    </message>
    <message>
        <source>&#x3000;%1/秒</source>
        <translation>  %1/s</translation>
    </message>
    <message>
        <source>キャンセルしています…</source>
        <translation>Cancelling…</translation>
    </message>
    <message>
        <source>ファイル：%1 / %2</source>
        <translation>Files: %1 / %2</translation>
    </message>
</context>
<context>
    <name>TransferProgressDialog</name>
    <message>
        <source>画像の転送</source>
        <translation>Transferring pictures</translation>
    </message>
    <message>
        <source>画像を転送しています...</source>
        <translation>Transferring the pictures...</translation>
    </message>
    <message>
        <source>転送元：</source>
        <translation>From:</translation>
    </message>
    <message>
        <source>転送先：</source>
        <translation>To:</translation>
    </message>
    <message>
        <source>ｷｬﾝｾﾙ</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>TransferResultDialog</name>
    <message>
        <source>転送処理結果</source>
        <translation>Transfer result</translation>
    </message>
    <message>
        <source>転送処理ログ</source>
        <translation>Transfer log</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>TransferSequence</name>
    <message>
        <source>画像ファイルの削除</source>
        <translation>Delete the pictures</translation>
    </message>
    <message>
        <source>転送元の画像ファイルを削除します. 
よろしいですか？</source>
        <translation>The source pictures will be deleted.
Go ahead?</translation>
    </message>
    <message>
        <source>画像の転送に失敗しました.</source>
        <translation>The transfer failed.</translation>
    </message>
    <message>
        <source>画像の転送失敗</source>
        <translation>Transfer failed</translation>
    </message>
    <message>
        <source>画像の転送を中止しました.</source>
        <translation>The transfer was cancelled.</translation>
    </message>
    <message>
        <source>画像の転送中止</source>
        <translation>Transfer cancelled</translation>
    </message>
</context>
<context>
    <name>Tray</name>
    <message>
        <source>Lumidrop デジタルカメラ接続監視 ON</source>
        <translation>Lumidrop: watching for cameras</translation>
    </message>
    <message>
        <source>Lumidrop デジタルカメラ接続監視 OFF</source>
        <translation>Lumidrop: not watching for cameras</translation>
    </message>
    <message>
        <source>取り込み元のフォルダを選択してください.</source>
        <translation>Choose the folder to import from.</translation>
    </message>
    <message>
        <source>Lumidropの設定</source>
        <translation>Lumidrop settings</translation>
    </message>
    <message>
        <source>指定されたフォルダには転送対象のファイルが存在しませんでした.</source>
        <translation>The folder holds no files to transfer.</translation>
    </message>
    <message>
        <source>監視</source>
        <translation>Watching</translation>
    </message>
    <message>
        <source>転送</source>
        <translation>Transfer</translation>
    </message>
</context>
<context>
    <name>Verify</name>
    <message>
        <source>検査の記録がありません: %1</source>
        <translation>No import records to check: %1</translation>
    </message>
    <message>
        <source>見つかりません: %1</source>
        <translation>Missing: %1</translation>
    </message>
    <message>
        <source>内容が変わっています: %1</source>
        <translation>Changed: %1</translation>
    </message>
    <message>
        <source>%1 件のファイルを検査しました. 見つからないファイル %2 件, 内容が変わったファイル %3 件.</source>
        <translation>%1 files checked. %2 missing, %3 changed.</translation>
    </message>
    <message>
        <source>記録のうち %1 行は読めませんでした.</source>
        <translation>%1 lines of the records could not be read.</translation>
    </message>
    <message>
        <source>取り込んだファイルの検査</source>
        <translation>Check imported files</translation>
    </message>
    <message>
        <source>保存フォルダ: %1</source>
        <translation>Save folder: %1</translation>
    </message>
    <message>
        <source>取り込んだファイルを読み直して、記録と比べています...</source>
        <translation>Reading the imported files again and comparing them with the records...</translation>
    </message>
    <message>
        <source>閉じる</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>検査の記録がありません (%1/%2).</source>
        <translation>No import records to check (%1/%2).</translation>
    </message>
    <message>
        <source>
すべてのファイルが記録と一致しました.</source>
        <translation>
Every file matches its record.</translation>
    </message>
    <message>
        <source>検査中  %1 / %2</source>
        <translation>Checking  %1 / %2</translation>
    </message>
</context>
<context>
    <name>WatchingPage</name>
    <message>
        <source>監視処理に関する設定</source>
        <translation>Watching</translation>
    </message>
    <message>
        <source>デジタルカメラ(リムーバブルドライブ）の監視を行なう</source>
        <translation>Watch for digital cameras (removable drives)</translation>
    </message>
    <message>
        <source>検出･転送はDCFメディアのみとする</source>
        <translation>Only detect and transfer DCF media</translation>
    </message>
    <message>
        <source>メディア検出ウインドウの表示</source>
        <translation>Window when media are found</translation>
    </message>
    <message>
        <source>表示しない</source>
        <translation>Do not show</translation>
    </message>
    <message>
        <source>表示する</source>
        <translation>Show</translation>
    </message>
    <message>
        <source>拡張ウインドウを表示する</source>
        <translation>Show the extended window</translation>
    </message>
    <message>
        <source>マニュアルを表示</source>
        <translation>Manual</translation>
    </message>
</context>
<context>
    <name>lumidrop::TrayActions</name>
    <message>
        <source>デジタルカメラ（リムーバブルディスク）検出ウインドウ</source>
        <translation>Window when a camera (removable disk) is found</translation>
    </message>
    <message>
        <source>Lumidropについて</source>
        <translation>About Lumidrop</translation>
    </message>
    <message>
        <source>メーカー・カメラ機種情報データベースの編集</source>
        <translation>Edit the maker and camera database</translation>
    </message>
    <message>
        <source>任意フォルダからの取り込み</source>
        <translation>Import from a folder</translation>
    </message>
    <message>
        <source>取り込んだファイルの検査</source>
        <translation>Check imported files</translation>
    </message>
    <message>
        <source>表示しない</source>
        <translation>Do not show</translation>
    </message>
    <message>
        <source>表示する</source>
        <translation>Show</translation>
    </message>
    <message>
        <source>拡張ウインドウを表示する</source>
        <translation>Show the extended window</translation>
    </message>
    <message>
        <source>転送結果ウインドウを表示する</source>
        <translation>Show the transfer result window</translation>
    </message>
    <message>
        <source>デジタルカメラ（リムーバブルドライブ）の接続を監視する</source>
        <translation>Watch for digital cameras (removable drives)</translation>
    </message>
    <message>
        <source>検出・転送はDCFメディアのみとする</source>
        <translation>Only detect and transfer DCF media</translation>
    </message>
    <message>
        <source>フォルダの振り分けを行なう</source>
        <translation>Sort into folders</translation>
    </message>
    <message>
        <source>ファイル名を変更する</source>
        <translation>Rename the files</translation>
    </message>
    <message>
        <source>画像の自動回転（JPEGのみ）</source>
        <translation>Turn pictures upright (JPEG only)</translation>
    </message>
    <message>
        <source>Lumidropの設定</source>
        <translation>Lumidrop settings</translation>
    </message>
    <message>
        <source>マニュアルを表示する</source>
        <translation>Manual</translation>
    </message>
    <message>
        <source>終了</source>
        <translation>Quit</translation>
    </message>
    <message>
        <source>ファイルを選んで取り込み...</source>
        <translation>Choose files and import...</translation>
    </message>
</context>
</TS>
