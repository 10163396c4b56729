#!/usr/bin/env bash
# Builds the Debian package with ./tarn package from an already built tree and
# checks it: lintian, pedantic, reports no warning or error, it holds exactly
# the install tree, and the programs taken out of it run.
# usage: check-debian-package.sh SOURCE_DIR BUILD_DIR WITH_UPDATER
set -uo pipefail

source_dir="$1" build="$2" with_updater="$3"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

deb="$("$source_dir/tarn" package "$build" | tail -n 1)"
[ -f "$deb" ] || { echo "FAIL: ./tarn package made no package"; exit 1; }
echo "package: $deb"

command -v lintian >/dev/null || { echo "FAIL: lintian missing: ./tarn setup installs it"; exit 1; }
# Every check, the pedantic and informational ones included: no warning, no
# error, and the binaries hardened as Debian's own (the hardening tags are
# only informational).
lintian --no-cfg --pedantic --display-info "$deb" >"$work/lintian" 2>&1
grep -v "running with root privileges" "$work/lintian"
if grep -q -E "^[EW]: " "$work/lintian"; then
  fail "lintian reports warnings or errors"
fi
if grep -q -E "^[A-Z]: [^ ]+: hardening-" "$work/lintian"; then
  fail "lintian finds binaries built without the hardening flags"
fi

# The package's files are the install tree for the prefix /usr, and only it.
DESTDIR="$work/tree" cmake --install "$build" --prefix /usr >/dev/null || fail "cmake --install failed"
if ! diff -u <(cd "$work/tree" && find . -type f -o -type l | sed 's|^\./||' | sort) \
            <(dpkg-deb --fsys-tarfile "$deb" | tar -t | grep -v '/$' | sed 's|^\./||' | sort) >"$work/diff"; then
  cat "$work/diff"
  fail "the package's files differ from the install tree (- install tree, + package)"
fi

[ "$(dpkg-deb -f "$deb" Package)" = tarn-firmware-updater ] || fail "wrong package name"
depends="$(dpkg-deb -f "$deb" Depends)"
for library in libusb-1.0-0 libc6 libatk-bridge2.0-0; do
  [[ "$depends" == *"$library"* ]] || fail "Depends lacks $library: $depends"
done
# The window's web commands need xdg-open.
[[ "$(dpkg-deb -f "$deb" Recommends)" == *xdg-utils* ]] || fail "Recommends lacks xdg-utils"
# (Captured first: grep -q would end the pipe early under pipefail.)
for script in postinst postrm; do
  text="$(dpkg-deb -I "$deb" "$script" 2>&1)"
  [[ "$text" == *"udevadm control --reload-rules"* ]] || fail "$script does not reload the udev rules"
done

# The programs, as the package has them (stripped), still know their version.
dpkg-deb -x "$deb" "$work/extracted"
programs=(tarn-firmware tarn-stylesheet)
[ "$with_updater" = 1 ] && programs+=(tarn-updater)
for program in "${programs[@]}"; do
  version="$("$work/extracted/usr/bin/$program" --version 2>&1)"
  [ $? -eq 0 ] && [[ "$version" =~ [0-9]+\.[0-9]+\.[0-9]+ ]] || fail "$program --version printed: $version"
done

[ $failures -eq 0 ] && echo "debian package: all checks passed"
exit $((failures > 0))
