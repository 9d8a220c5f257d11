#!/usr/bin/env bash
# Pictures of every skinned dialog (password gate, change password, settings, about, message
# boxes, balloon, button states), taken under Xvfb into screenshots/ (or the folder given).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
out="${1:-screenshots}"
cmake --preset default >/dev/null
cmake --build --preset default -j2 --target hk_gallery
mkdir -p "$out"
exe=build/default/src/gallery/hk_gallery
if command -v xvfb-run >/dev/null; then
  QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1280x800x24" "$exe" "$out"
else
  QT_QPA_PLATFORM=offscreen "$exe" "$out"
fi
