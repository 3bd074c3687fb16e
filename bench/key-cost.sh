#!/usr/bin/env bash
# Where the CPU of a key typed into a 1 MiB document goes: per process and busiest thread of the app, with
# the shared peers bench's launch and typing. Skipped with one line when the bench or its tools are missing.
set -euo pipefail
cd "$(dirname "$0")/.."
for tool in Xvfb openbox xdotool xprop; do
  command -v "$tool" >/dev/null 2>&1 || { echo "key-cost: skipped: $tool is not installed"; exit 0; }
done
RUVO_APP="${BUILD_DIR:-build}/ruvo" exec /usr/bin/python3 bench/key_cost_bench.py
