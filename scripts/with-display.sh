#!/usr/bin/env bash
# with-display.sh [--wm] COMMAND...: runs COMMAND on a virtual display of its own (Xvfb on a free
# number), with the openbox window manager when --wm is given, and stops both afterwards.
set -euo pipefail

wm=0
if [ "${1:-}" = "--wm" ]; then wm=1; shift; fi

pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -f "$number_file"
}
number_file="$(mktemp)"
trap cleanup EXIT

# Xvfb picks a free display number itself and writes it to the descriptor given, so runs started at
# the same moment never share a display.
Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp 3>"$number_file" >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 200); do [ -s "$number_file" ] && break; sleep 0.05; done
[ -s "$number_file" ] || { echo "with-display: Xvfb did not start" >&2; exit 1; }
display=":$(head -n1 "$number_file")"
export DISPLAY="$display"
unset WAYLAND_DISPLAY
# No session bus, and none started on demand: with the variable unset, GLib launches a bus for the
# display (dbus-launch --autolaunch) that outlives the program asking for it, and the accessibility bus
# brought up on it publishes its address on the display's root window with its socket in that program's
# XDG_RUNTIME_DIR, a scratch folder removed when the program's test ends; every later program reading
# the accessibility tree on the display then found that dead address first. This address never connects.
export DBUS_SESSION_BUS_ADDRESS="unix:path=/dev/null/no-session-bus"
export NO_AT_BRIDGE=1
if [ "$wm" = 1 ]; then
  wm_log="$(mktemp)"
  start_wm() {
    openbox --sm-disable >/dev/null 2>>"$wm_log" &
    wm_pid=$!
    pids+=($wm_pid)
  }
  # The window manager is up once it has named its check window on the root window; a window mapped
  # before that is never managed (no focus, no maximizing), however long the machine takes to start it.
  wm_up() { case "$(xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null)" in *"window id"*) return 0 ;; esac; return 1; }
  start_wm
  for _ in $(seq 1200); do
    wm_up && break
    # One that ended before it took the screen is started again.
    kill -0 "$wm_pid" 2>/dev/null || start_wm
    sleep 0.05
  done
  wm_up || { echo "with-display: openbox did not take the screen:" >&2; cat "$wm_log" >&2; }
  rm -f "$wm_log"
fi

"$@"
