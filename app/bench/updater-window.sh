#!/bin/bash
# The updater's window against yardsticks, measured in one run on an Xvfb of
# its own with openbox: time from exec to the first full frame and peak
# memory (tarn-updater at scale 1 and 2, xmessage, a raw Xlib + libpng +
# FreeType program that draws a picture and a line of text, a minimal Xlib
# window), CPU of an idle window and of an update with the wheel turning
# (against a bare 40 ms sleep loop), and what one wheel frame sends to the X
# server. Ends with the goals side by side, each marked met or not.
# Usage: app/bench/updater-window.sh [build directory]
set -eu
build=${1:-build}
updater="$build/app/tarn-updater"
firstFrame="$build/bench/driven/first_frame"
minimal="$build/bench/driven/minimal_xlib_window"
raw="$build/bench/driven/raw_xlib_window"
idle="$build/bench/driven/uia_idle_window"
for program in "$updater" "$firstFrame" "$minimal" "$raw" "$idle"; do
    [ -x "$program" ] || { echo "build $program first (./tarn build)" >&2; exit 1; }
done
for tool in Xvfb openbox xdotool xmessage; do
    command -v "$tool" >/dev/null || { echo "$tool is missing (./tarn setup installs it)" >&2; exit 1; }
done

# shellcheck source=app/bench/x-session.bash
source "$(dirname "$0")/x-session.bash"
openbox --sm-disable >/dev/null 2>&1 &
children+=($!)
sleep 1

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# first-frame-ms and peak-rss-kib, median of five runs each.
# measureStart NAME [VARIABLE=VALUE ...] COMMAND [ARGS ...]: the variables are
# given to the measurer, which passes them on, so that no env program's own
# start is timed with the command's.
measureStart() {
    local name=$1
    shift
    local environment=()
    while [[ $1 == *=* ]]; do
        environment+=("$1")
        shift
    done
    : >"$work/frames"
    for _ in 1 2 3 4 5; do env "${environment[@]}" "$firstFrame" "$@" >>"$work/frames" 2>/dev/null; done
    local ms kib
    ms=$(awk '{ print $2 }' "$work/frames" | median)
    kib=$(awk '{ print $4 }' "$work/frames" | median)
    printf '%-26s first frame %7.1f ms   peak RSS %6.1f MiB\n' "$name" "$ms" "$(echo "$kib / 1024" | bc -l)"
    eval "${name//[^a-z]/_}_ms=$ms; ${name//[^a-z]/_}_kib=$kib"
}

echo "== start-up (median of 5)"
measureStart "tarn" "$updater" --simulate "model=49,rev=68,aux=12"
measureStart "tarn at scale two" TARN_SCALE=2 "$updater" --simulate "model=49,rev=68,aux=12"
measureStart "xmessage" xmessage -center "TRN Firmware Updater"
measureStart "raw" "$raw"
measureStart "minimal" "$minimal"
awk -v t="$tarn_ms" -v t2="$tarn_at_scale_two_ms" -v r="$tarn_kib" -v r2="$tarn_at_scale_two_kib" 'BEGIN {
    printf "scale 2 / scale 1 first frame: %.2f (goal <= 2)   peak RSS at scale 2: %.1f MiB, +%.1f MiB (goal <= 16 MiB)\n", t2 / t, r2 / 1024, (r2 - r) / 1024 }'

# CPU milliseconds per second of a process (all its threads), over `seconds`,
# from the scheduler's nanosecond counts.
cpuNanoseconds() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ s += $1 } END { print s + 0 }'; }
cpuPerSecond() {
    local pid=$1 seconds=$2 before after
    before=$(cpuNanoseconds "$pid")
    sleep "$seconds"
    after=$(cpuNanoseconds "$pid")
    echo "($after - $before) / 1000000 / $seconds" | bc -l
}

echo "== CPU"
"$updater" --simulate "model=49,rev=69,aux=13" 2>/dev/null &
upToDate=$!
children+=($upToDate)
sleep 2
idleCpu=$(cpuPerSecond "$upToDate" 10)
kill "$upToDate"
wait "$upToDate" 2>/dev/null || true
"$idle" sleep 12 >/dev/null &
bareLoop=$!
children+=($bareLoop)
sleep 1
bare=$(cpuPerSecond "$bareLoop" 10)
kill "$bareLoop" 2>/dev/null || true
# The same wake-ups and wheel frames as plainly as Xlib allows: what the
# updating figure can come down to on this machine.
"$raw" --turn &
rawTurning=$!
children+=($rawTurning)
sleep 1
rawTurningCpu=$(cpuPerSecond "$rawTurning" 10)
kill "$rawTurning" 2>/dev/null || true
printf 'idle tarn-updater (UpToDate): %6.2f ms CPU per second\n' "$idleCpu"
printf 'bare 40 ms sleep loop:        %6.2f ms CPU per second\n' "$bare"
printf 'raw program turning a wheel:  %6.2f ms CPU per second (%.2f x the bare loop)\n' \
    "$rawTurningCpu" "$(echo "$rawTurningCpu / $bare" | bc -l)"

# An update: Enter presses UPDATE; the wheel turns once the keyboard is in its update mode.
# Sets updatingCpu and bytesPerFrame.
measureUpdating() {
    local states="$work/states-$DISPLAY"
    TARN_LOG=UI.Wizard "$updater" --simulate "model=49,rev=68,aux=12" 2>"$states" &
    local updating=$!
    children+=($updating)
    for _ in $(seq 100); do grep -q UpdateAvailable "$states" 2>/dev/null && break; sleep 0.1; done
    local window
    window=$(xdotool search --sync --name "TRN Firmware Updater" | head -1)
    xdotool windowactivate --sync "$window" key Return
    for _ in $(seq 200); do grep -q Updating "$states" 2>/dev/null && break; sleep 0.1; done
    sleep 0.3
    local bytesBefore bytesAfter
    bytesBefore=$(awk '/^wchar/ { print $2 }' "/proc/$updating/io")
    updatingCpu=$(cpuPerSecond "$updating" 3)
    bytesAfter=$(awk '/^wchar/ { print $2 }' "/proc/$updating/io")
    if grep -q -E "Finished|Failed" "$states" 2>/dev/null; then
        echo "the update ended during the measurement; these figures are not of a turning wheel" >&2
    fi
    # The wheel changes its frame on every second 40 ms tick: 12.5 frames a second.
    bytesPerFrame=$(echo "($bytesAfter - $bytesBefore) / (3 * 12.5)" | bc -l)
    kill "$updating" 2>/dev/null || true
    wait "$updating" 2>/dev/null || true
}

measureUpdating
printf 'updating tarn-updater (wheel turning): %6.2f ms CPU per second\n' "$updatingCpu"
printf 'bytes written per wheel frame, with MIT-SHM: %.0f\n' "$bytesPerFrame"

# Without shared memory the pixels travel in the requests: the size of what one frame copies.
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp -extension MIT-SHM 3>"$fifo" 2>/dev/null &
plainServer=$!
children+=($plainServer)
read -r plainNumber <"$fifo"
(
    export DISPLAY=":$plainNumber"
    openbox --sm-disable >/dev/null 2>&1 &
    plainWm=$!
    sleep 1
    measureUpdating
    kill "$plainWm" 2>/dev/null || true
    printf 'bytes written per wheel frame, without MIT-SHM: %.0f (the wheel alone is 22 x 22 x 4 = 1936 bytes of pixels)\n' "$bytesPerFrame"
)

# The goals, side by side: tarn-updater, its yardstick, the ratio, the goal.
echo "== goals"
awk -v t="$tarn_ms" -v raw="$raw_ms" -v x="$xmessage_ms" -v r="$tarn_kib" \
    -v i="$idleCpu" -v u="$updatingCpu" -v b="$bare" -v rt="$rawTurningCpu" 'BEGIN {
    printf "%-34s %12s %12s %7s %7s  %s\n", "", "tarn-updater", "yardstick", "ratio", "goal", "met"
    row("first frame / raw program (ms)", t, raw, 2)
    row("first frame / xmessage (ms)", t, x, 0.4)
    row("CPU updating / bare loop (ms/s)", u, b, 2)
    row("CPU idle / bare loop (ms/s)", i, b, 1.2)
    printf "%-34s %12.1f %12s %7s %7s  %s\n", "peak RSS (MiB)", r / 1024, "", "", "<= 12", (r / 1024 <= 12) ? "yes" : "NO"
    printf "%-34s %12.2f %12.2f %7.2f   (no goal: how far from plain Xlib)\n", "CPU updating / raw turning (ms/s)", u, rt, (rt > 0 ? u / rt : 0)
}
function row(what, ours, theirs, goal,    ratio) {
    ratio = theirs > 0 ? ours / theirs : 0
    printf "%-34s %12.2f %12.2f %7.2f %7s  %s\n", what, ours, theirs, ratio, "<= " goal,
        (theirs > 0 && ratio <= goal) ? "yes" : "NO"
}'
