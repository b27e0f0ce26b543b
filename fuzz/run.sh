#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (AddressSanitizer and UndefinedBehaviorSanitizer)
# and runs each for the given number of seconds, starting from its seed corpus. An input that
# makes a target fail is kept under fuzz/crashes/<target>/, where the ordinary test suite
# replays it from then on. Memory is bounded as the program bounds a picture's turn (512 MB):
# no single allocation may reach it, and the whole process, with what AddressSanitizer keeps
# for itself (its shadow and its quarantine of freed blocks), stays under three times it. An
# input that takes more than 10 seconds (twice the watchdog of the walled-off reader) fails as a
# crash does: no walker may spin on a file.
# Usage: fuzz/run.sh [seconds per target, default 30] [target...; default every target]
#        fuzz/run.sh 600     the longer run: 10 minutes a target
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:-30}"
shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(exif_reader name_template db_loader rotation structure_reader jpeg_segments box_reader
  riff_chunks capture_facts transport_stream iptc_records)
build="$here/build-fuzz"
CC=clang CXX=clang++ cmake -S "$here" -B "$build" -G Ninja -DLUMIDROP_FUZZ=ON \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j2 >/dev/null
status=0
for target in "${targets[@]}"; do
  work="$(mktemp -d)"
  cp -r "$here/fuzz/corpus/$target/." "$work/"
  echo "fuzzing $target for ${seconds}s"
  if ! "$build/fuzz/${target}_fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=1536 -malloc_limit_mb=512 \
       -artifact_prefix="$here/fuzz/crashes/$target/" -print_final_stats=0 "$work" \
       >"$work.log" 2>&1; then
    echo "$target: FAILED, input kept in fuzz/crashes/$target/"
    tail -n 30 "$work.log"
    status=1
  else
    grep -E '^#[0-9]+.*DONE' "$work.log" | tail -n 1 || true
  fi
  rm -rf "$work" "$work.log"
done
exit $status
