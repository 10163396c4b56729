#!/usr/bin/env bash
# One look at all the artwork: writes build/contact-sheet.png (or the given
# path) with every built-in picture, its frames side by side at 1:1 and 3:1,
# and rough previews of the window made from them. Needs Debian's python3-pil,
# which it installs when missing.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
out="${1:-$root/build/contact-sheet.png}"

if ! /usr/bin/python3 -c 'import PIL' 2>/dev/null; then
  if [ "$(id -u)" -eq 0 ]; then
    apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends python3-pil >/dev/null
  else
    sudo apt-get update -qq
    sudo DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends python3-pil >/dev/null
  fi
fi
exec /usr/bin/python3 "$root/tools/contact-sheet.py" "$out"
