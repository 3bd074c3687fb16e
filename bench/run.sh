#!/bin/sh
# Runs every benchmark of bench/ (files named *_bench.*) and prints their figures.
set -e
cd "$(dirname "$0")/.."
status=0
for bench in bench/*_bench.*; do
  [ -x "$bench" ] || continue
  echo "== $bench"
  "$bench" || status=1
done
exit $status
