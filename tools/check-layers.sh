#!/usr/bin/env bash
# Who may include whom: every include of the product's code points down the
# layers (docs/architecture.md), never up, and no product code includes a
# test double. Prints each include that breaks a rule; exits 1 if any does.
set -euo pipefail
cd "${1:-$(dirname "$0")/..}"

# What a folder's code may include, by leading path.
allowed_for() {
  case "$1" in
    gp/*) echo "gp/" ;;
    uia/src/x11/*) echo "gp/ uia/src/" ;;
    uia/*) echo "gp/ uia/src/" ;;
    vhl2/linux/* | vhl2/sim/*) echo "gp/ vhl2/" ;;
    vhl2/*) echo "gp/ vhl2/src/" ;;
    vwl/src/raster/*) echo "gp/ uia/src/ vwl/src/raster/" ;;
    vwl/src/gfx/*) echo "gp/ uia/src/ vwl/src/raster/ vwl/src/gfx/" ;;
    vwl/src/style/*) echo "gp/ uia/src/ vwl/src/raster/ vwl/src/gfx/ vwl/src/style/" ;;
    vwl/*) echo "gp/ uia/src/ vwl/src/" ;;
    updater/*) echo "gp/ vhl2/src/ updater/" ;;
    wizard/*) echo "gp/ uia/src/ vhl2/src/ vwl/src/ updater/ wizard/" ;;
    app/*) echo "gp/ uia/src/ vhl2/ vwl/src/ updater/ wizard/ app/" ;;
    *) echo "" ;;
  esac
}

# Only the backend's own folder knows X11; only programs pick a USB bus.
only_within() {
  case "$1" in
    uia/src/x11/*) echo "uia/src/x11/" ;;
    vhl2/linux/* | vhl2/sim/*) echo "vhl2/ app/" ;;
    *) echo "" ;;
  esac
}

status=0
while IFS= read -r file; do
  case "$file" in
    */tests/* | */testing/* | */bench/* | */fuzz/* | */tools/* | tests/* | app/screenshots/*) continue ;;
  esac
  allowed="$(allowed_for "$file")"
  [ -n "$allowed" ] || continue
  while IFS= read -r included; do
    ok=0
    for prefix in $allowed; do
      case "$included" in "$prefix"*) ok=1 ;; esac
    done
    within="$(only_within "$included")"
    if [ $ok -eq 1 ] && [ -n "$within" ] && [ "$file" != "app/gui/main.cpp" ] &&
      [ "$file" != "app/cli/main.cpp" ]; then
      ok=0
      for prefix in $within; do
        case "$file" in "$prefix"*) ok=1 ;; esac
      done
    fi
    if [ $ok -eq 0 ]; then
      echo "$file includes $included"
      status=1
    fi
  done < <(sed -n 's/^#include "\([a-z0-9_]*\/[^"]*\)".*/\1/p' "$file")
done < <(git ls-files '*.cpp' '*.h' 2>/dev/null || find . -name '*.cpp' -o -name '*.h' | sed 's|^\./||')
exit $status
