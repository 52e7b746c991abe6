#!/usr/bin/env bash
# Renders the program's icon, data/icons/vantric.svg, into the PNG sizes that are installed beside it in
# the hicolor theme. Run it again after changing the drawing, and commit the PNGs.
set -euo pipefail
cd "$(dirname "$0")/.."
if ! command -v rsvg-convert >/dev/null; then
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends librsvg2-bin
fi
for size in 16 24 32 48 64 128 256; do
  rsvg-convert -w "$size" -h "$size" data/icons/vantric.svg -o "data/icons/vantric-$size.png"
done
