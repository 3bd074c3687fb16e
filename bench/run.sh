#!/bin/sh
# Runs every benchmark of bench/ (each executable script beside this one) and prints their figures.
set -e
cd "$(dirname "$0")/.."
status=0
for bench in bench/*; do
  [ -f "$bench" ] && [ -x "$bench" ] || continue
  [ "$bench" = bench/run.sh ] && continue
  echo "== $bench"
  "$bench" || status=1
done
exit $status
