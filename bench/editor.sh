#!/usr/bin/env bash
# The code editor and the preview in the real app under its own virtual display: the documents at the size
# limit opened in each view mode and typed into. Prints figures only.
set -euo pipefail
cd "$(dirname "$0")/.."
exec scripts/with-display.sh --wm node bench/editor/bench.mjs
