#!/usr/bin/env bash
# End-to-end suites: the desktop app under a virtual display with a small window manager, and the
# browser mode in headless Chromium. Each suite file gets a display of its own, so windows of parallel
# runs never take each other's keyboard focus. Starts and stops everything it needs.
set -euo pipefail
cd "$(dirname "$0")/../.."

logs="$(mktemp -d)"
trap 'rm -rf "$logs"' EXIT
ls tests/e2e/*.test.mjs | xargs -P "${RUVO_E2E_JOBS:-2}" -I{} sh -c \
  'name=$(basename "$1" .test.mjs); scripts/with-display.sh --wm node --test "$1" >"$2/$name.log" 2>&1; echo $? >"$2/$name.rc"' \
  _ {} "$logs"

passed=0
failed=0
status=0
for log in "$logs"/*.log; do
  name="$(basename "$log" .log)"
  cat "$log"
  p=$(sed -n 's/^# pass \([0-9]*\)$/\1/p' "$log" | tail -n1)
  f=$(sed -n 's/^# fail \([0-9]*\)$/\1/p' "$log" | tail -n1)
  passed=$((passed + ${p:-0}))
  failed=$((failed + ${f:-0}))
  if [ "$(cat "$logs/$name.rc")" != 0 ]; then
    status=1
    [ "${f:-0}" = 0 ] && failed=$((failed + 1))
  fi
done
echo "e2e: $passed passed, $failed failed"
exit "$status"
