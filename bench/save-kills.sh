#!/usr/bin/env bash
# Saves killed part way: how often a document is cut and how many temporary files stay. Figures only.
set -euo pipefail
cd "$(dirname "$0")/.."
exec python3 bench/save_kills_bench.py
