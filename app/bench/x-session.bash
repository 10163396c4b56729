# Sourced by the window benchmarks: an Xvfb of their own on a free display,
# exported as DISPLAY, with everything started into `children` ended on exit.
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
