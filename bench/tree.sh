#!/usr/bin/env bash
# The folder tree in the real app under its own virtual display: first paint, expand and scrolling in
# folders of 5,000 and 100,000 entries. Prints figures only.
set -euo pipefail
cd "$(dirname "$0")/.."
exec scripts/with-display.sh --wm node bench/tree/bench.mjs
