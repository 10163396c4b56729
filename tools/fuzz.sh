#!/usr/bin/env bash
# Runs the stylesheet parser fuzzer for a bounded time: ./tarn fuzz [SECONDS]
# Builds with clang and libFuzzer (plus ASan and UBSan) in build-fuzz/. New
# crashing inputs are copied to vwl/fuzz/crashes/, where a test replays them.
set -euo pipefail

seconds="${1:-60}"
case "$seconds" in
  '' | *[!0-9]*) echo "usage: ./tarn fuzz [SECONDS]" >&2; exit 2 ;;
esac

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
dir="$root/build-fuzz"
flags="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"

cmake -S "$root" -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DTARN_FUZZ=ON \
  -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" >/dev/null
cmake --build "$dir" -j 2 --target vwl_style_fuzzer -- --no-print-directory >/dev/null

# The fuzzer writes what it learns into the first folder only; the seeds stay as they are.
work="$dir/fuzz-corpus"
artifacts="$dir/fuzz-artifacts"
mkdir -p "$work" "$artifacts"

status=0
UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 ASAN_OPTIONS=detect_leaks=1 \
  "$dir/vwl/fuzz/vwl_style_fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
  -max_len=32768 -print_final_stats=1 -dict="$root/vwl/fuzz/stylesheet.dict" \
  -artifact_prefix="$artifacts/" "$work" "$root/vwl/fuzz/corpus" "$root/resources/stylesheets" \
  2>"$dir/fuzz.log" || status=$?

grep -E '^(Done|stat::number_of_executed_units|==[0-9]+==ERROR|SUMMARY)' "$dir/fuzz.log" || true
runs="$(sed -n 's/^stat::number_of_executed_units: *//p' "$dir/fuzz.log" | tail -n 1)"
echo "fuzz: ${runs:-?} executions in ${seconds} s (log: build-fuzz/fuzz.log)"

shopt -s nullglob
for crash in "$artifacts"/crash-* "$artifacts"/timeout-* "$artifacts"/oom-* "$artifacts"/leak-*; do
  cp "$crash" "$root/vwl/fuzz/crashes/"
  echo "fuzz: kept $(basename "$crash") in vwl/fuzz/crashes/"
done
exit "$status"
