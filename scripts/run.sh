#!/usr/bin/env bash
# Builds Hourkeep and runs it. Without a display it runs under Xvfb (or Qt's offscreen platform when
# Xvfb is missing). Extra arguments go to the program.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake --preset default >/dev/null
cmake --build --preset default -j2 --target hourkeep
exe=build/default/src/app/hourkeep
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec "$exe" "$@"
elif command -v xvfb-run >/dev/null; then
  exec xvfb-run -a -s "-screen 0 1280x800x24" "$exe" "$@"
else
  QT_QPA_PLATFORM=offscreen exec "$exe" "$@"
fi
