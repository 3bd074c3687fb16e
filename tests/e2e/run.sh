#!/usr/bin/env bash
# End-to-end suites: the desktop app under a virtual display with a small window manager, and the
# browser mode in headless Chromium. Starts and stops everything it needs.
set -euo pipefail
cd "$(dirname "$0")/../.."
exec scripts/with-display.sh --wm node --test --test-concurrency=2 tests/e2e/
