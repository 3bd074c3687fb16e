#!/usr/bin/env bash
# Runs every benchmark script beside this one; each prints its own figures.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
for script in "$here"/*.sh; do
  [ "$script" = "$here/run.sh" ] && continue
  "$script"
done
