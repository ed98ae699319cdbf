#!/usr/bin/env bash
# Draws assets/home_bg.jpg, the home page's background: soft coloured light over a dark blue
# field, made with ImageMagick from nothing but shapes, then blurred.
set -euo pipefail
out="${1:-$(dirname "$0")/../assets/home_bg.jpg}"
convert -size 1600x1000 gradient:'#1b2440'-'#0d0f1a' \
  \( -size 1600x1000 xc:none \
     -fill '#3d6ee0' -draw 'circle 300,250 300,620' \
     -fill '#c4589b' -draw 'circle 1250,200 1250,520' \
     -fill '#e0a050' -draw 'circle 1100,850 1100,1120' \
     -fill '#3fb8a8' -draw 'circle 450,900 450,1120' \
     -blur 0x160 \) -compose screen -composite \
  -attenuate 0.25 +noise Gaussian -blur 0x1 \
  -quality 86 "$out"
