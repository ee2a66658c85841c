#!/usr/bin/env bash
# Draws tegularis.ico, the Windows icon, from the same design as org.tegularis.Tegularis.svg
# (a room's corner of coloured blocks and the square), at the sizes Windows asks for.
# The .ico is kept in the repository; run this only when the design changes.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
convert -size 256x256 xc:none -fill '#000000' -draw "roundrectangle 0,0 255,255 24,24" \
  -fill '#ffffff' -draw "rectangle 16,176 79,239" -fill '#3366ff' -draw "rectangle 96,176 159,239" \
  -fill '#33cc33' -draw "rectangle 176,176 239,239" -fill '#ff0099' -draw "rectangle 176,96 239,159" \
  -fill '#ffff00' -draw "rectangle 96,64 135,103" "$work/i256.png"
sizes=()
for n in 16 24 32 48 64; do
  convert "$work/i256.png" -filter box -resize "${n}x$n" "$work/i$n.png"
  sizes+=("$work/i$n.png")
done
convert "${sizes[@]}" "$work/i256.png" "$here/tegularis.ico"
