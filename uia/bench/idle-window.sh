#!/bin/sh
# An idle window's CPU time and wakeups next to a bare 40 ms sleep loop, and
# the cost of a full-frame blit with and without MIT-SHM, on an Xvfb of its own.
# Usage: uia/bench/idle-window.sh [build directory] [seconds]
set -eu
build=${1:-build}
seconds=${2:-10}
program="$build/bench/uia_idle_window"
[ -x "$program" ] || { echo "build $program first" >&2; exit 1; }
command -v Xvfb >/dev/null || { echo "Xvfb is missing (./tarn setup installs it)" >&2; exit 1; }

fifo=$(mktemp -u)
mkfifo "$fifo"
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$fifo" 2>/dev/null &
server=$!
trap 'kill $server 2>/dev/null; rm -f "$fifo"' EXIT
read -r number <"$fifo"
export DISPLAY=":$number"

"$program" window "$seconds"
"$program" sleep "$seconds"
"$program" blit 200
