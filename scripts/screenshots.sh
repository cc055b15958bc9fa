#!/usr/bin/env bash
# Renders the sample song (さくらさくら in 平調子, render/tools/sakura.txt) with the batch
# command in both layouts: BUILD/screenshots/horizontal.png and vertical.png.
# Usage: scripts/screenshots.sh [BUILD]   (the build folder must hold benirama and make_song)
set -euo pipefail
build=${1:-build}
top=$(cd "$(dirname "$0")/.." && pwd)
out="$build/screenshots"
mkdir -p "$out"

# The batch run reads and writes setup.ini; keep the user's own settings out of it.
config=$(mktemp -d)
trap 'rm -rf "$config"' EXIT

"$build/make_song" "$top/render/tools/sakura.txt" "$out/sakura.kcn"
for layout in yoko tate; do
  name=horizontal
  [ "$layout" = tate ] && name=vertical
  XDG_CONFIG_HOME="$config" "$build/benirama" "$out/sakura.kcn" "$out/$name.png" 0 hira 4 "$layout"
  echo "screenshots: $out/$name.png"
done
