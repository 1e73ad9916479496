#!/usr/bin/env bash
# The PNG's size in every mode named (default IBM8514HI and VGAHI) against what
# `optipng -o2` makes of the same image.
#
# Usage: pngsize.sh BUILD_DIR [DRIVER MODE]...
set -euo pipefail
build=$1
shift
[ $# -gt 0 ] || set -- IBM8514 IBM8514HI VGA VGAHI
command -v optipng >/dev/null || { echo "pngsize.sh: needs optipng (apt-get install optipng)" >&2; exit 1; }
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
while [ $# -ge 2 ]; do
  "$build/testcard" "$1" "$2" --time 12:00:00 --output "$dir/card.png"
  optipng -quiet -o2 -out "$dir/optimised.png" "$dir/card.png"
  ours=$(stat -c %s "$dir/card.png")
  best=$(stat -c %s "$dir/optimised.png")
  awk -v m="$2" -v a="$ours" -v b="$best" \
    'BEGIN { printf "%s: %d bytes, optipng -o2 %d bytes, ratio %.3f\n", m, a, b, a / b }'
  rm -f "$dir/optimised.png"
  shift 2
done
