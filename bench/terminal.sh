#!/usr/bin/env bash
# The terminal flood benchmark under its own virtual display. Prints figures only.
set -euo pipefail
cd "$(dirname "$0")/.."
exec scripts/with-display.sh python3 bench/terminal_bench.py "${BUILD_DIR:-build}"
