#include "app/verify_command.h"

#include "engine/certificate_check.h"
#include "engine/import_certificate.h"

namespace lumidrop {

int RunVerifyCommand(const std::string& saveDir, std::FILE* out, std::FILE* err, bool terminal) {
  const CertificateCheck check = CheckCertificates(saveDir, [&](int done, int total) {
    if (terminal)
      std::fprintf(err, "\r検査中  %d / %d ", done, total);
    return true;
  });
  if (terminal && check.checked > 0)
    std::fputc('\n', err);
  if (check.certificates == 0) {
    std::fprintf(err, "lumidrop-import: 検査の記録がありません: %s/%s\n", saveDir.c_str(),
                 kCertificateFolder);
    return 1;
  }
  for (const std::string& path : check.missing)
    std::fprintf(out, "見つかりません: %s\n", path.c_str());
  for (const std::string& path : check.changed)
    std::fprintf(out, "内容が変わっています: %s\n", path.c_str());
  std::fprintf(out,
               "%d 件のファイルを検査しました. 見つからないファイル %zu 件, 内容が変わったファイル "
               "%zu 件.\n",
               check.checked, check.missing.size(), check.changed.size());
  if (check.badLines > 0)
    std::fprintf(err, "lumidrop-import: 記録のうち %d 行は読めませんでした.\n", check.badLines);
  return check.AllMatch() ? 0 : 1;
}

}  // namespace lumidrop
