#!/usr/bin/env bash
# The search panel's painting benchmark under its own virtual display. Prints figures only.
set -euo pipefail
cd "$(dirname "$0")/.."
exec scripts/with-display.sh --wm node bench/search-panel/paint.mjs
