#pragma once

#include <QString>
#include <cstdint>
#include <deque>
#include <optional>
#include <utility>

namespace lumidrop {

// The speed of a run from the bytes it has done over the last few seconds, and the time its
// remaining bytes will take at that speed: told only once the run has gone on for a few
// seconds (the first files say little about the rest).
class TransferRate {
 public:
  static constexpr std::int64_t kSettleMs = 3000;
  static constexpr std::int64_t kWindowMs = 5000;

  // The run's bytes done at nowMs (a steady clock's milliseconds).
  void Sample(std::int64_t nowMs, std::uint64_t doneBytes);
  std::optional<double> BytesPerSecond() const;
  std::optional<std::int64_t> SecondsLeft(std::uint64_t leftBytes) const;

 private:
  std::optional<std::int64_t> startMs_;
  std::deque<std::pair<std::int64_t, std::uint64_t>> samples_;
};

// "512 B", "1.5 KB", "12.3 MB", "1.2 GB" (units of 1024).
QString ByteText(std::uint64_t bytes);
// "残り 約 40 秒", "残り 約 3 分 20 秒", "残り 約 2 時間 5 分".
QString RemainingText(std::int64_t seconds);
// The file line: "このファイル：12.3 MB / 80.0 MB".
QString FileProgressText(std::uint64_t done, std::uint64_t total);
// The count line: "ファイル：3 / 120".
QString FileCountText(int done, int total);
// The run line: "全体：1.2 GB / 3.4 GB　45.6 MB/秒　残り 約 1 分 20 秒" (speed and time once
// known).
QString RunProgressText(std::uint64_t done, std::uint64_t total, const TransferRate& rate);

}  // namespace lumidrop
