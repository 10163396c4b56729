#!/usr/bin/env bash
# Renders every picture source resources/pictures/src/NAME.svg to
# resources/pictures/NAME.png at its own size (1:1), then optimises the PNGs
# losslessly. Every PNG stays 8-bit RGBA (optipng -nx), so a reader meets one
# pixel format only. Commit the PNGs: the build embeds them and never runs this.
#
# Needs rsvg-convert; optipng is used when present:
#   apt-get install librsvg2-bin optipng
#
# usage: tools/render-pictures.sh [NAME ...]   (default: every source)
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
src="$root/resources/pictures/src"
out="$root/resources/pictures"

command -v rsvg-convert >/dev/null ||
  { echo "render-pictures: rsvg-convert missing: apt-get install librsvg2-bin" >&2; exit 1; }

if [ $# -gt 0 ]; then
  names=("$@")
else
  names=()
  for svg in "$src"/*.svg; do
    names+=("$(basename "$svg" .svg)")
  done
fi

for name in "${names[@]}"; do
  svg="$src/$name.svg"
  [ -f "$svg" ] || { echo "render-pictures: no source $svg" >&2; exit 1; }
  tmp="$(mktemp "$out/.$name.XXXXXX.png")"
  rsvg-convert --format=png --output="$tmp" "$svg"
  if command -v optipng >/dev/null; then
    optipng -quiet -o7 -nx -strip all "$tmp"
  fi
  mv "$tmp" "$out/$name.png"
  echo "$name.png"
done
command -v optipng >/dev/null || echo "render-pictures: optipng missing, PNGs left unoptimised" >&2
