#!/bin/bash
# What the screen reader support costs, on an Xvfb of its own with openbox:
# time from exec to the first full frame (median of 9) and CPU of an idle
# window, with the support switched off (NO_AT_BRIDGE=1), with no D-Bus
# session at all (the support finds no bus), and on an accessibility bus.
# Usage: app/bench/accessibility.sh [build directory]
set -eu
build=${1:-build}
updater="$build/app/tarn-updater"
firstFrame="$build/bench/driven/first_frame"
launcher=/usr/libexec/at-spi-bus-launcher
for program in "$updater" "$firstFrame"; do
    [ -x "$program" ] || { echo "build $program first (./tarn build)" >&2; exit 1; }
done
for tool in Xvfb openbox dbus-run-session bc; do
    command -v "$tool" >/dev/null || { echo "$tool is missing (./tarn setup installs it)" >&2; exit 1; }
done
[ -x "$launcher" ] || { echo "at-spi-bus-launcher is missing (./tarn setup installs at-spi2-core)" >&2; exit 1; }

work=$(mktemp -d)
fifo="$work/display"
mkfifo "$fifo"
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$fifo" 2>/dev/null &
server=$!
children=()
cleanup() {
    for pid in "${children[@]}"; do kill "$pid" 2>/dev/null || true; done
    kill "$server" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
read -r number <"$fifo"
export DISPLAY=":$number"
# No bus of the caller's desktop may leak into the figures.
unset DBUS_SESSION_BUS_ADDRESS AT_SPI_BUS_ADDRESS
export XDG_RUNTIME_DIR="$work"
openbox --sm-disable >/dev/null 2>&1 &
children+=($!)
sleep 1

simulated="model=49,rev=69,aux=13"
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
cpuNanoseconds() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ s += $1 } END { print s + 0 }'; }

# Prints "first-frame-ms idle-cpu-ms-per-s" for the updater in the current environment.
measure() {
    : >"$work/frames"
    for _ in 1 2 3 4 5 6 7 8 9; do "$firstFrame" "$updater" --simulate "$simulated" >>"$work/frames" 2>/dev/null; done
    local ms
    ms=$(awk '{ print $2 }' "$work/frames" | median)
    "$updater" --simulate "$simulated" 2>/dev/null &
    local pid=$!
    sleep 2
    local before after
    before=$(cpuNanoseconds "$pid")
    sleep 10
    after=$(cpuNanoseconds "$pid")
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    echo "$ms $(echo "($after - $before) / 1000000 / 10" | bc -l)"
}

onBus() {
    "$launcher" --launch-immediately >/dev/null 2>&1 &
    local bus=$!
    sleep 1
    measure
    kill "$bus" 2>/dev/null || true
}
export -f measure onBus median cpuNanoseconds
export updater firstFrame launcher work simulated

read -r offMs offCpu < <(NO_AT_BRIDGE=1 measure)
read -r noBusMs noBusCpu < <(measure)
read -r busMs busCpu < <(dbus-run-session -- bash -c onBus 2>/dev/null)

printf 'support off (NO_AT_BRIDGE=1): first frame %7.1f ms   idle %6.2f ms CPU per second\n' "$offMs" "$offCpu"
printf 'no D-Bus, no accessibility bus: first frame %7.1f ms   idle %6.2f ms CPU per second\n' "$noBusMs" "$noBusCpu"
printf 'on an accessibility bus:       first frame %7.1f ms   idle %6.2f ms CPU per second\n' "$busMs" "$busCpu"
awk -v a="$noBusMs" -v b="$offMs" 'BEGIN {
    d = a - b; printf "start-up without a bus - support off: %+.1f ms (goal: under 5 ms apart)\n", d }'
