#!/usr/bin/env bash
# The editors a Debian user would pick instead, measured beside this one by the shared peers bench
# (../shared/bench/peers.py from the project's root; RUVO_PEERS_BENCH names another copy), then the ratios
# of this editor's medians to theirs. Skipped with one line when the bench or the peers are missing.
# RUVO_PEERS_REPS (default 5) and RUVO_PEERS_APPS choose the repetitions and the apps.
set -euo pipefail
cd "$(dirname "$0")/.."
bench="${RUVO_PEERS_BENCH:-../shared/bench/peers.py}"
apps="${RUVO_PEERS_APPS:-ruvo,ruvo-editor,ghostwriter,retext+preview,apostrophe+preview}"
if [ ! -f "$bench" ]; then
  echo "peers: skipped: no peers bench at $bench"
  exit 0
fi
missing=()
for tool in Xvfb openbox xdotool xprop import ghostwriter retext apostrophe; do
  command -v "$tool" >/dev/null 2>&1 || missing+=("$tool")
done
if [ "${#missing[@]}" -gt 0 ]; then
  echo "peers: skipped: not installed: ${missing[*]} (apt-get install ghostwriter retext apostrophe xvfb openbox xdotool x11-utils imagemagick)"
  exit 0
fi
out="${BUILD_DIR:-build}/peers/results.json"
mkdir -p "$(dirname "$out")"
RUVO_APP="${BUILD_DIR:-build}/ruvo" /usr/bin/python3 "$bench" --reps "${RUVO_PEERS_REPS:-5}" --apps "$apps" --out "$out"
echo
exec python3 bench/peers_ratios.py "$out"
