#!/usr/bin/env bash
# Reads and writes while a folder of the root is swapped for a link outside it. Figures only.
set -euo pipefail
cd "$(dirname "$0")/.."
exec python3 bench/path_race_bench.py
