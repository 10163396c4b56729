#!/usr/bin/env bash
# Installs the build tree into a temporary DESTDIR, as a package and as a local
# install, and checks the installed files with the tools Debian ships:
# desktop-file-validate, appstreamcli, man and bash.
# usage: check-install-tree.sh BUILD_DIR APP_ID WITH_UPDATER
set -uo pipefail

build="$1" app_id="$2" with_updater="$3"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

expected_files() {
  local prefix="$1" udev="$2"
  echo "$prefix/bin/tarn-firmware"
  echo "$prefix/bin/tarn-stylesheet"
  echo "$udev/70-tarn-keyboards.rules"
  echo "$prefix/share/man/man1/tarn-firmware.1.gz"
  echo "$prefix/share/man/man1/tarn-stylesheet.1.gz"
  echo "$prefix/share/bash-completion/completions/tarn-firmware"
  echo "$prefix/share/doc/tarn-firmware-updater/copyright"
  echo "$prefix/share/doc/tarn-firmware-updater/changelog.gz"
  if [ "$with_updater" = 1 ]; then
    echo "$prefix/bin/tarn-updater"
    echo "$prefix/share/man/man1/tarn-updater.1.gz"
    echo "$prefix/share/applications/$app_id.desktop"
    echo "$prefix/share/metainfo/$app_id.metainfo.xml"
    echo "$prefix/share/icons/hicolor/scalable/apps/$app_id.svg"
    for size in 16 22 24 32 48 64 128 256; do
      echo "$prefix/share/icons/hicolor/${size}x${size}/apps/$app_id.png"
    done
  fi
}

# install PREFIX UDEV_DIR: installs into $work/PREFIX-named root and compares the tree.
install_and_compare() {
  local prefix="$1" udev="$2" root="$work/root$(echo "$1" | tr / _)"
  if ! DESTDIR="$root" cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1; then
    cat "$work/install.log"
    fail "cmake --install --prefix $prefix failed"
    return
  fi
  if ! diff -u <(expected_files "$prefix" "$udev" | sed 's|^/||' | sort) \
              <(cd "$root" && find . -type f -o -type l | sed 's|^\./||' | sort) >"$work/diff"; then
    cat "$work/diff"
    fail "installed tree under $prefix differs from the expected one (- expected, + installed)"
  fi
}

install_and_compare /usr /usr/lib/udev/rules.d
install_and_compare /usr/local /etc/udev/rules.d
root="$work/root_usr"

# The programs run from where they were installed.
programs=(tarn-firmware tarn-stylesheet)
[ "$with_updater" = 1 ] && programs+=(tarn-updater)
for program in "${programs[@]}"; do
  version="$("$root/usr/bin/$program" --version 2>&1)"
  [ $? -eq 0 ] && [[ "$version" =~ [0-9]+\.[0-9]+\.[0-9]+ ]] || fail "$program --version printed: $version"
done
cmp -s "$root/usr/share/bash-completion/completions/tarn-firmware" \
       "$(dirname "$0")/../../packaging/completion/tarn-firmware" ||
  fail "the installed completion is not the source's"

# The desktop entry and AppStream data: the installed ones when the window
# program is built, otherwise the very files the install rules would install.
source_dir="$(dirname "$0")/../../packaging"
if [ "$with_updater" = 1 ]; then
  desktop="$root/usr/share/applications/$app_id.desktop"
  metainfo="$root/usr/share/metainfo/$app_id.metainfo.xml"
else
  desktop="$source_dir/desktop/$app_id.desktop"
  metainfo="$build/packaging/$app_id.metainfo.xml"
fi
if ! output="$(desktop-file-validate "$desktop" 2>&1)" || [ -n "$output" ]; then
  echo "$output"
  fail "desktop-file-validate $desktop"
fi
for key in Name GenericName Comment Categories Keywords Icon Exec; do
  grep -q "^$key=" "$desktop" || fail "the desktop entry has no $key"
done
for word in firmware keyboard MIDI update; do
  grep -q "^Keywords=.*\b$word;" "$desktop" || fail "the desktop entry's keywords lack $word"
done
if ! output="$(appstreamcli validate --no-net "$metainfo" 2>&1)"; then
  echo "$output"
  fail "appstreamcli validate --no-net $metainfo"
fi
grep -q "docs/screenshots/2-UpdateAvailable.png</image>" "$metainfo" || fail "metainfo has no screenshot"
grep -q "70-tarn-keyboards.rules" "$metainfo" || fail "metainfo does not name the udev rule"
# The icon's sizes are what their names say.
if [ "$with_updater" = 1 ]; then
  for png in "$root"/usr/share/icons/hicolor/*x*/apps/"$app_id".png; do
    size="$(basename "$(dirname "$(dirname "$png")")")"
    [[ "$(file "$png")" == *"PNG image data, ${size/x/ x },"* ]] || fail "$png is not $size"
  done
fi

# Every manual page renders without a warning.
pages=("$root"/usr/share/man/man1/*.1.gz)
[ "$with_updater" = 1 ] || pages+=("$build/packaging/man/tarn-updater.1.gz")
for page in "${pages[@]}"; do
  warnings="$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$page" 2>&1 >/dev/null)"
  [ -z "$warnings" ] || fail "$(basename "$page") renders with warnings: $warnings"
done
[[ "$(zcat "$root/usr/share/man/man1/tarn-firmware.1.gz")" == *$'\n.SH EXIT STATUS\n'* ]] ||
  fail "tarn-firmware(1) has no exit status section"

# The completion loads in a non-interactive shell and completes commands,
# options, and the serial numbers of the (here simulated) keyboards.
completion="$root/usr/share/bash-completion/completions/tarn-firmware"
complete_line() {
  bash --norc --noprofile -c '
    source "$1" || exit 1
    complete -p tarn-firmware >/dev/null || exit 1
    shift
    COMP_WORDS=("$@")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    _tarn_firmware
    echo "${COMPREPLY[*]}"' bash "$completion" "$@"
}
[ "$(complete_line tarn-firmware up)" = "update" ] || fail "tarn-firmware up does not complete to update"
[ "$(complete_line tarn-firmware update --a)" = "--all" ] || fail "update --a does not complete to --all"
serials="$(complete_line "$root/usr/bin/tarn-firmware" update --simulate \
  '"model=49,serial=AB1;model=88,serial=CD2"' --serial "")"
[ "$serials" = "AB1 CD2" ] || fail "--serial completed to \"$serials\", not the keyboards' serial numbers"
# A serial number with a blank becomes one word for the shell.
serials="$(complete_line "$root/usr/bin/tarn-firmware" update --simulate \
  '"model=49,serial=A B"' --serial "")"
[ "$serials" = 'A\ B' ] || fail "--serial completed a serial number with a blank to \"$serials\""
# An option on the line already, or one it excludes, is not offered again.
for line in "update --all --" "update --serial AB1 --" "list --json --"; do
  # shellcheck disable=SC2086
  offered="$(complete_line tarn-firmware $line)"
  case "$line" in
    update*) [ "$offered" = "--simulate" ] ;;
    list*) [ "$offered" = "--simulate" ] ;;
  esac || fail "\"tarn-firmware $line\" offered \"$offered\""
done

[ $failures -eq 0 ] && echo "install tree: all checks passed"
exit $((failures > 0))
