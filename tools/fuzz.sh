#!/usr/bin/env bash
# Runs the fuzzers for a bounded time each: ./tarn fuzz [SECONDS] [style|skin]
#   style  the stylesheet parser and style set
#   skin   the picture decoder and the skin loader
# Without a name both run, one after the other. Builds with clang and libFuzzer
# (plus ASan and UBSan) in build-fuzz/. New failing inputs are copied to the
# fuzzer's folder of kept inputs (vwl/fuzz/crashes/, vwl/fuzz/skin-crashes/),
# where a test replays them on every run.
set -euo pipefail

seconds="${1:-60}"
which="${2:-all}"
case "$seconds" in
  '' | *[!0-9]*) echo "usage: ./tarn fuzz [SECONDS] [style|skin]" >&2; exit 2 ;;
esac
case "$which" in
  all | style | skin) ;;
  *) echo "usage: ./tarn fuzz [SECONDS] [style|skin]" >&2; exit 2 ;;
esac

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
dir="$root/build-fuzz"
flags="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"

cmake -S "$root" -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DTARN_FUZZ=ON \
  -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" >/dev/null
cmake --build "$dir" -j 2 --target vwl_style_fuzzer vwl_skin_fuzzer -- --no-print-directory >/dev/null

status=0

# run NAME PROGRAM KEPT SEEDS... : one fuzzer for the bounded time.
run() {
  local name="$1" program="$2" kept="$3"
  shift 3
  # The fuzzer writes what it learns into the first folder only; the seeds stay as they are.
  local work="$dir/fuzz-corpus-$name" artifacts="$dir/fuzz-artifacts-$name" log="$dir/fuzz-$name.log"
  mkdir -p "$work" "$artifacts"
  local result=0
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 ASAN_OPTIONS=detect_leaks=1 \
    "$program" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$artifacts/" "$work" "$@" \
    2>"$log" || result=$?

  grep -E '^(Done|stat::number_of_executed_units|==[0-9]+==ERROR|SUMMARY)' "$log" || true
  local runs
  runs="$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)"
  echo "fuzz $name: ${runs:-?} executions in ${seconds} s (log: build-fuzz/fuzz-$name.log)"

  shopt -s nullglob
  local crash
  for crash in "$artifacts"/crash-* "$artifacts"/timeout-* "$artifacts"/oom-* "$artifacts"/leak-*; do
    cp "$crash" "$root/$kept/"
    echo "fuzz $name: kept $(basename "$crash") in $kept/"
  done
  [ "$result" -eq 0 ] || status=$result
}

if [ "$which" = all ] || [ "$which" = style ]; then
  run style "$dir/vwl/fuzz/vwl_style_fuzzer" vwl/fuzz/crashes \
    -max_len=32768 -dict="$root/vwl/fuzz/stylesheet.dict" \
    "$root/vwl/fuzz/corpus" "$root/resources/stylesheets"
fi
if [ "$which" = all ] || [ "$which" = skin ]; then
  run skin "$dir/vwl/fuzz/vwl_skin_fuzzer" vwl/fuzz/skin-crashes \
    -max_len=65536 -dict="$root/vwl/fuzz/stylesheet.dict" \
    "$root/vwl/fuzz/skin-corpus" "$root/vwl/fuzz/skin-crashes"
fi
exit "$status"
