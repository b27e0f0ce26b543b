/*
 * Runs the certificate check over a save folder and turns its result into messages and an exit
 * status. Progress and complaints about the records go to err, the findings and the summary to
 * out, so out can be piped on its own. A stopped check and a folder without certificates return
 * before any finding is printed.
 */
#include "app/verify_command.h"

#include "base/text_translation.h"
#include "engine/verify/certificate_check.h"
#include "engine/verify/import_certificate.h"
#include "metadata/display_text.h"

namespace lumidrop {

int RunVerifyCommand(const std::string& saveDir, std::FILE* out, std::FILE* err, bool terminal,
                     const std::function<bool()>& stopRequested) {
  const CertificateCheck check = CheckCertificates(saveDir, [&](int done, int total) {
    if (terminal)
      std::fprintf(err, "\r%s ",
                   FillText(UiText("Verify", "検査中  %1 / %2"),
                            {std::to_string(done), std::to_string(total)})
                       .c_str());
    // True lets the check go on. An empty std::function throws when called, so it is tested first.
    return !stopRequested || !stopRequested();
  });
  // The progress text rewrites one line with \r and never ends it; this keeps the next message off
  // that line.
  if (terminal && check.checked > 0)
    std::fputc('\n', err);
  // 130 is the shell's status for a program ended by Ctrl-C (128 + SIGINT, 2).
  if (check.stopped)
    return 130;
  if (check.certificates == 0) {
    std::fprintf(err, "lumidrop-import: %s\n",
                 FillText(UiText("Verify", "検査の記録がありません: %1"),
                          {EscapedForDisplay(saveDir + "/" + kCertificateFolder)})
                     .c_str());
    return 1;
  }
  for (const std::string& path : check.missing)
    std::fprintf(
        out, "%s\n",
        FillText(UiText("Verify", "見つかりません: %1"), {EscapedForDisplay(path)}).c_str());
  for (const std::string& path : check.changed)
    std::fprintf(
        out, "%s\n",
        FillText(UiText("Verify", "内容が変わっています: %1"), {EscapedForDisplay(path)}).c_str());
  std::fprintf(out, "%s\n",
               FillText(UiText("Verify",
                               "%1 件のファイルを検査しました. 見つからないファイル %2 件, "
                               "内容が変わったファイル %3 件."),
                        {std::to_string(check.checked), std::to_string(check.missing.size()),
                         std::to_string(check.changed.size())})
                   .c_str());
  if (check.badLines > 0)
    std::fprintf(err, "lumidrop-import: %s\n",
                 FillText(UiText("Verify", "記録のうち %1 行は読めませんでした."),
                          {std::to_string(check.badLines)})
                     .c_str());
  return check.AllMatch() ? 0 : 1;
}

}  // namespace lumidrop
