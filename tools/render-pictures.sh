#!/usr/bin/env bash
# Renders every picture source resources/pictures/src/NAME.svg to
# resources/pictures/NAME.png at its own size (1:1) and to NAME@2x.png at twice
# that size, for screens of twice the density (the program resamples the nearer
# of the two for other scales), then optimises the PNGs
# losslessly. Every PNG stays 8-bit RGBA (optipng -nx), so a reader meets one
# pixel format only, and every row is stored unfiltered (-f0): undoing the
# Paeth filter costs the program more at start than the few bytes it saves.
# Commit the PNGs: the build embeds them and never runs this.
#
# The application icon packaging/icons/src/NAME.svg goes to the sizes of the
# hicolor icon theme instead, packaging/icons/hicolor/SIZExSIZE/apps/NAME.png,
# which the install target installs beside the SVG.
#
# Needs rsvg-convert; optipng is used when present:
#   apt-get install librsvg2-bin optipng
#
# usage: tools/render-pictures.sh [NAME ...]   (default: every source)
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
src="$root/resources/pictures/src"
out="$root/resources/pictures"
icon_src="$root/packaging/icons/src"
icon_out="$root/packaging/icons/hicolor"
icon_sizes=(16 22 24 32 48 64 128 256)

command -v rsvg-convert >/dev/null ||
  { echo "render-pictures: rsvg-convert missing: apt-get install librsvg2-bin" >&2; exit 1; }

if [ $# -gt 0 ]; then
  names=("$@")
else
  names=()
  for svg in "$src"/*.svg "$icon_src"/*.svg; do
    names+=("$(basename "$svg" .svg)")
  done
fi

# render SVG PNG [SIZE|xZOOM]: at the SVG's own size, SIZE x SIZE, or ZOOM times its size.
render() {
  local svg="$1" png="$2" size="${3:-}"
  local tmp
  tmp="$(mktemp "$(dirname "$png")/.$(basename "$png" .png).XXXXXX.png")"
  if [ "${size#x}" != "$size" ]; then
    rsvg-convert --format=png --zoom="${size#x}" --output="$tmp" "$svg"
  elif [ -n "$size" ]; then
    rsvg-convert --format=png --width="$size" --height="$size" --output="$tmp" "$svg"
  else
    rsvg-convert --format=png --output="$tmp" "$svg"
  fi
  if command -v optipng >/dev/null; then
    optipng -quiet -o7 -f0 -nx -strip all "$tmp"
  fi
  mv "$tmp" "$png"
}

for name in "${names[@]}"; do
  if [ -f "$icon_src/$name.svg" ]; then
    for size in "${icon_sizes[@]}"; do
      dir="$icon_out/${size}x${size}/apps"
      mkdir -p "$dir"
      render "$icon_src/$name.svg" "$dir/$name.png" "$size"
      echo "${size}x${size}/apps/$name.png"
    done
    continue
  fi
  svg="$src/$name.svg"
  [ -f "$svg" ] || { echo "render-pictures: no source $svg" >&2; exit 1; }
  render "$svg" "$out/$name.png"
  render "$svg" "$out/$name@2x.png" x2
  echo "$name.png $name@2x.png"
done
command -v optipng >/dev/null || echo "render-pictures: optipng missing, PNGs left unoptimised" >&2
