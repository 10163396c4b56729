#!/bin/sh
# An idle window's CPU time and wakeups next to a bare 40 ms sleep loop, and
# the cost of a full-frame blit with and without MIT-SHM, on an Xvfb of its own.
# Usage: uia/bench/idle-window.sh [build directory] [seconds]
set -eu
build=${1:-build}
seconds=${2:-10}
program="$build/bench/driven/uia_idle_window"
[ -x "$program" ] || { echo "build $program first" >&2; exit 1; }
command -v Xvfb >/dev/null || { echo "Xvfb is missing (./tarn setup installs it)" >&2; exit 1; }

fifo=$(mktemp -u)
mkfifo "$fifo"
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$fifo" 2>/dev/null &
server=$!
trap 'kill $server 2>/dev/null; rm -f "$fifo"' EXIT
read -r number <"$fifo"
export DISPLAY=":$number"

window=$("$program" window "$seconds")
bare=$("$program" sleep "$seconds")
echo "$window"
echo "$bare"
# The goal: an idle window costs at most 1.5 times the bare loop.
printf '%s\n%s\n' "$window" "$bare" |
    awk '{ for (i = 1; i < NF; ++i) if ($i == "cpu") cpu[NR] = $(i + 1) }
         END { if (cpu[2] > 0) printf "idle window / bare loop: %.2f x cpu\n", cpu[1] / cpu[2] }'
"$program" blit 200
