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

# shellcheck source=app/bench/x-session.bash
source "$(dirname "$0")/x-session.bash"
# No bus of the caller's desktop may leak into the figures.
unset DBUS_SESSION_BUS_ADDRESS AT_SPI_BUS_ADDRESS
export XDG_RUNTIME_DIR="$work"
openbox --sm-disable >/dev/null 2>&1 &
children+=($!)
sleep 1

simulated="model=49,rev=69,aux=13"
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
cpuNanoseconds() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ s += $1 } END { print s + 0 }'; }

# One start in the current environment: appends the first-frame time to
# $work/NAME.ms and what the program logged about the bus to $work/NAME.log.
startOnce() {
    TARN_LOG=VWL.Accessibility "$firstFrame" "$updater" --simulate "$simulated" \
        2>>"$work/$1.log" | awk '{ print $2 }' >>"$work/$1.ms"
}
# The idle window's CPU in ms per second over 10 s.
idleCpu() {
    "$updater" --simulate "$simulated" 2>/dev/null &
    local pid=$!
    sleep 2
    local before after
    before=$(cpuNanoseconds "$pid")
    sleep 10
    after=$(cpuNanoseconds "$pid")
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    echo "($after - $before) / 1000000 / 10" | bc -l >"$work/$1.cpu"
}
# Starts alternate between the configurations, so that the load of a shared
# machine falls on all of them alike.
interleaved() {
    for _ in $(seq 11); do
        for config in "$@"; do
            case $config in
            off) NO_AT_BRIDGE=1 startOnce off ;;
            nodbus) startOnce nodbus ;;
            noa11y) dbus-run-session --config-file="$work/plain-session.conf" -- bash -c "startOnce noa11y" ;;
            esac
        done
    done
}
onBus() {
    "$launcher" --launch-immediately >/dev/null 2>&1 &
    local bus=$!
    sleep 1
    for _ in $(seq 11); do startOnce bus; done
    idleCpu bus
    kill "$bus" 2>/dev/null || true
}
# A session bus that knows no services: no accessibility bus can be started on it.
cat >"$work/plain-session.conf" <<'EOF2'
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:tmpdir=/tmp</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
EOF2
export -f startOnce idleCpu onBus median cpuNanoseconds
export updater firstFrame launcher work simulated

interleaved off nodbus noa11y
NO_AT_BRIDGE=1 idleCpu off
idleCpu nodbus
dbus-run-session --config-file="$work/plain-session.conf" -- bash -c "idleCpu noa11y" 2>/dev/null
dbus-run-session -- bash -c onBus 2>/dev/null

# The time the program spent looking for the bus, as it logged it.
searchMs() { grep -o '([0-9.]* ms)' "$work/$1.log" 2>/dev/null | tr -d '(ms )' | median; }
report() {
    printf '%-36s first frame %6.1f ms   bus search %5.1f ms   idle %5.2f ms CPU per second\n' \
        "$1" "$(median <"$work/$2.ms")" "$(searchMs "$2")" "$(cat "$work/$2.cpu")"
}
echo "== screen reader support (median of 11 starts)"
report "support off (NO_AT_BRIDGE=1)" off
report "no D-Bus session" nodbus
report "D-Bus session, no accessibility bus" noa11y
report "on an accessibility bus" bus
awk -v a="$(median <"$work/nodbus.ms")" -v b="$(median <"$work/noa11y.ms")" \
    -v o="$(median <"$work/off.ms")" 'BEGIN {
    printf "first frame against support off: no D-Bus %+.1f ms, no accessibility bus %+.1f ms (goal: under 5 ms apart)\n", a - o, b - o }'
