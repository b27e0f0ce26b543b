/*
 * Time and byte samples go into a sliding window, and the speed comes from its oldest and newest
 * entries alone. The time left follows from that speed. Both are empty optionals while unknown,
 * and RunProgressText then leaves that part out of its line.
 */
#include "dialogs/transfer_rate.h"

#include <QCoreApplication>
#include <cmath>

namespace lumidrop {

void TransferRate::Sample(std::int64_t nowMs, std::uint64_t doneBytes) {
  if (!startMs_)
    startMs_ = nowMs;
  // After trimming, the front is the newest sample at least kWindowMs old. With one sample a
  // second and now at 6000, the one at 0 goes because 1000 is already 5000 old, and 1000 stays
  // because 2000 is not.
  samples_.emplace_back(nowMs, doneBytes);
  while (samples_.size() > 2 && nowMs - samples_[1].first >= kWindowMs) samples_.pop_front();
}

std::optional<double> TransferRate::BytesPerSecond() const {
  // startMs_ outlives the samples trimmed from the front, so settling is counted from the first
  // sample of the run.
  if (!startMs_ || samples_.size() < 2 || samples_.back().first - *startMs_ < kSettleMs)
    return std::nullopt;
  const auto& [firstMs, firstBytes] = samples_.front();
  const auto& [lastMs, lastBytes] = samples_.back();
  // The byte counts are unsigned, so a count that fell would wrap to a huge speed.
  if (lastMs <= firstMs || lastBytes < firstBytes)
    return std::nullopt;
  return static_cast<double>(lastBytes - firstBytes) * 1000.0 /
         static_cast<double>(lastMs - firstMs);
}

std::optional<std::int64_t> TransferRate::SecondsLeft(std::uint64_t leftBytes) const {
  const auto speed = BytesPerSecond();
  if (!speed || *speed <= 0)
    return std::nullopt;
  return static_cast<std::int64_t>(std::ceil(static_cast<double>(leftBytes) / *speed));
}

QString ByteText(std::uint64_t bytes) {
  static const char* const kUnits[] = {"KB", "MB", "GB", "TB"};
  if (bytes < 1024)
    return QStringLiteral("%1 B").arg(bytes);
  double value = static_cast<double>(bytes) / 1024.0;
  int unit = 0;
  // 1536 bytes give "1.5 KB". The unit stops at TB, so larger values just grow in number.
  while (value >= 1024.0 && unit < 3) {
    value /= 1024.0;
    ++unit;
  }
  return QStringLiteral("%1 %2").arg(value, 0, 'f', 1).arg(QLatin1String(kUnits[unit]));
}

QString RemainingText(std::int64_t seconds) {
  if (seconds < 60)
    return QCoreApplication::translate("TransferProgress", "残り 約 %1 秒")
        .arg(std::max<std::int64_t>(seconds, 1));
  if (seconds < 3600)
    return QCoreApplication::translate("TransferProgress", "残り 約 %1 分 %2 秒")
        .arg(seconds / 60)
        .arg(seconds % 60);
  return QCoreApplication::translate("TransferProgress", "残り 約 %1 時間 %2 分")
      .arg(seconds / 3600)
      .arg(seconds % 3600 / 60);
}

QString FileProgressText(std::uint64_t done, std::uint64_t total) {
  return QCoreApplication::translate("TransferProgress", "このファイル：%1 / %2")
      .arg(ByteText(std::min(done, total)), ByteText(total));
}

QString FileCountText(int done, int total) {
  return QCoreApplication::translate("TransferProgress", "ファイル：%1 / %2").arg(done).arg(total);
}

QString RunProgressText(std::uint64_t done, std::uint64_t total, const TransferRate& rate) {
  // Held to total because total - done below is unsigned and would wrap.
  done = std::min(done, total);
  QString text = QCoreApplication::translate("TransferProgress", "全体：%1 / %2")
                     .arg(ByteText(done), ByteText(total));
  if (const auto speed = rate.BytesPerSecond())
    text += QCoreApplication::translate("TransferProgress", "　%1/秒")
                .arg(ByteText(static_cast<std::uint64_t>(*speed)));
  if (const auto left = rate.SecondsLeft(total - done))
    text += QStringLiteral("　") + RemainingText(*left);
  return text;
}

}  // namespace lumidrop
