#!/usr/bin/env bash
# Draws the pictures under assets/ (logo, side pictures, apps button, app icons) with ImageMagick,
# and the desktop icon as SVG rendered to PNG with rsvg-convert.
# They are committed; run this again only to change them.
set -euo pipefail
cd "$(dirname "$0")/.."
out=assets
mkdir -p "$out/apps"
sans=/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf
bold=/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf
icons=/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf

# A rounded square of size $2 filled with a diagonal gradient from $3 to $4, with the icon-font
# glyph $5 in white, written to $1.
tile() {
  local file=$1 size=$2 from=$3 to=$4 glyph=$5
  local r=$((size / 5))
  convert -size "${size}x${size}" gradient:"$from"-"$to" -alpha set -virtual-pixel edge -distort SRT 45 \
    \( -size "${size}x${size}" xc:none -fill white -draw "roundrectangle 0,0 $((size - 1)),$((size - 1)) $r,$r" \) \
    -compose DstIn -composite \
    \( -background none -fill white -font "$icons" -pointsize $((size * 62 / 100)) label:"$glyph" -trim +repage \) \
    -gravity center -compose Over -composite "$file"
}

# Logo: a shutter-red tile with a capture frame.
tile "$out/logo.png" 128 '#FF3B2F' '#8E0A14' $'\ue3af'

# App icons, one per catalogue key.
tile "$out/apps/capture.png" 128 '#FF3B2F' '#8E0A14' $'\ue3af'
tile "$out/apps/tintora.png" 128 '#FF8A3D' '#B3261E' $'\ue40a'
tile "$out/apps/nota.png" 128 '#FFC94A' '#C77700' $'\ue873'
tile "$out/apps/folio.png" 128 '#5C9DFF' '#1F3FA8' $'\ue415'
tile "$out/apps/sonora.png" 128 '#B06CFF' '#4B1FA8' $'\ue029'
tile "$out/apps/morpho.png" 128 '#27C2A0' '#0B6B5A' $'\ue863'
tile "$out/apps/coffre.png" 128 '#6D7A8C' '#252C38' $'\ue897'
tile "$out/apps/horizon.png" 128 '#FF6FA8' '#A3195B' $'\ue3f4'

# Side pictures: a dark red gradient with the product name and a line of text, 2x for 240 px.
side() {
  local file=$1 line1=$2 line2=$3
  convert -size 480x640 gradient:'#2A0A10'-'#0C0D12' \
    \( -size 480x640 radial-gradient:'#E1060088'-none -geometry +0-160 \) -compose Over -composite \
    \( -background none -fill white -font "$icons" -pointsize 150 label:$'\ue3af' -trim +repage \) \
    -gravity north -geometry +0+120 -compose Over -composite \
    -font "$bold" -fill white -pointsize 40 -gravity north -annotate +0+330 'VELTO' \
    -font "$bold" -fill '#FF5A4E' -pointsize 40 -annotate +0+380 'CAPTURE' \
    -font "$sans" -fill '#E8E8EE' -pointsize 24 -annotate +0+470 "$line1" \
    -font "$sans" -fill '#E8E8EE' -pointsize 24 -annotate +0+506 "$line2" \
    -quality 90 "$file"
}
side "$out/side.jpg" 'Capturez, annotez,' 'enregistrez votre écran.'
side "$out/side_en.jpg" 'Capture, annotate,' 'record your screen.'

# Apps button, 2x for the 240 px column minus its margins.
button() {
  local file=$1 text=$2
  convert -size 440x120 gradient:'#E10600'-'#7A0A12' -rotate 90 -resize 440x120! \
    \( -background none -fill white -font "$icons" -pointsize 64 label:$'\ue5c3' -trim +repage \) \
    -gravity west -geometry +28+0 -compose Over -composite \
    -font "$bold" -fill white -pointsize 28 -gravity west -annotate +112+0 "$text" "$file"
}
button "$out/apps/button.png" 'Tous les logiciels'$'\n''VELTO'
button "$out/apps/button_en.png" 'All VELTO apps'

# Desktop icon: the logo as a vector drawing (the tile's gradient, and the shutter as a white disc
# cut by a central hexagon and six blade edges), then rendered for the hicolor theme's sizes.
mkdir -p "$out/icon"
cat > "$out/icon/velto-capture.svg" <<'SVG'
<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="256" height="256" viewBox="0 0 256 256">
  <defs>
    <linearGradient id="tile" gradientUnits="userSpaceOnUse" x1="218.5" y1="37.5" x2="37.5" y2="218.5">
      <stop offset="0" stop-color="#FF3B2F"/>
      <stop offset="1" stop-color="#8E0A14"/>
    </linearGradient>
    <path id="edge" d="M139 147.05H40" stroke="#000" stroke-width="9"/>
    <mask id="shutter">
      <circle cx="128" cy="128" r="64" fill="#fff"/>
      <polygon points="150,128 139,147.05 117,147.05 106,128 117,108.95 139,108.95" fill="#000"/>
      <use xlink:href="#edge"/>
      <use xlink:href="#edge" transform="rotate(60 128 128)"/>
      <use xlink:href="#edge" transform="rotate(120 128 128)"/>
      <use xlink:href="#edge" transform="rotate(180 128 128)"/>
      <use xlink:href="#edge" transform="rotate(240 128 128)"/>
      <use xlink:href="#edge" transform="rotate(300 128 128)"/>
    </mask>
  </defs>
  <rect width="256" height="256" rx="51.2" fill="url(#tile)"/>
  <rect width="256" height="256" fill="#fff" mask="url(#shutter)"/>
</svg>
SVG
for size in 16 22 24 32 48 64 128 256; do
  rsvg-convert -w "$size" -h "$size" "$out/icon/velto-capture.svg" -o "$out/icon/velto-capture-$size.png"
done
# The Windows program's icon (resource 101) holds the usual sizes of the same drawing.
convert "$out"/icon/velto-capture-{16,24,32,48,64,256}.png "$out/icon/velto-capture.ico"
