#!/usr/bin/env bash
# Writes the two built-in fonts to resources/fonts/ from Debian's DejaVu fonts:
#   raldo.ttf      the updater's font (DejaVu Sans Condensed, hand-hinted for small
#                  sizes; the stylesheet's label widths were drawn for a narrow face)
#   raldo-mono.ttf the second font, resource number 1 (DejaVu Sans Mono)
# Both are cut down to the Latin characters a Western UI needs, TrueType hinting
# kept, so the program stays small. Needs the DejaVu fonts and python3-fonttools:
#   apt-get install fonts-dejavu-core fonts-dejavu-extra python3-fonttools
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
out="$root/resources/fonts"
src=/usr/share/fonts/truetype/dejavu
# Debian's python3 is the one that python3-fonttools installs into.
py=/usr/bin/python3
[ -x "$py" ] || py=python3

for need in "$src/DejaVuSansCondensed.ttf" "$src/DejaVuSansMono.ttf"; do
  [ -f "$need" ] || { echo "make-fonts: $need missing: apt-get install fonts-dejavu-core fonts-dejavu-extra" >&2; exit 1; }
done
"$py" -c 'import fontTools.subset' 2>/dev/null ||
  { echo "make-fonts: fontTools missing: apt-get install python3-fonttools" >&2; exit 1; }

# ASCII, Latin-1, Latin Extended-A, typographic punctuation, euro, trade mark,
# minus and the replacement character.
unicodes="U+0020-007E,U+00A0-017F,U+0192,U+02C6,U+02C7,U+02D8-02DD,U+2013-2014,\
U+2018-201E,U+2020-2022,U+2026,U+2030,U+2039-203A,U+20AC,U+2122,U+2212,U+FFFD"

subset() {
  "$py" -m fontTools.subset "$1" --output-file="$2" --unicodes="$unicodes" \
    --hinting --legacy-kern --layout-features='*' --name-IDs='*' --name-languages='*' \
    --notdef-outline --recommended-glyphs
}

mkdir -p "$out"
subset "$src/DejaVuSansCondensed.ttf" "$out/raldo.ttf"
subset "$src/DejaVuSansMono.ttf" "$out/raldo-mono.ttf"
sed -n '/^Files: \*$/,/^Files: debian/p' /usr/share/doc/fonts-dejavu-core/copyright |
  sed -e '$d' -e 's/ *$//' > "$out/LICENSE-DejaVu.txt"
ls -l "$out"
