#!/usr/bin/env bash
# Times the Markdown preview's renderer on a generated document of about 1 MB in headless Chromium.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
out="$root/dist/bench-preview"
rm -rf "$out"
# The renderer's own sources and packages, bundled as the production build does (minified, no dev checks).
# The highlighting worker is its own entry, named as the renderer asks for it.
"$root/node_modules/.bin/esbuild" "$root/bench/preview/entry.ts" "highlight.worker=$root/ui/editor/highlight.worker.ts" --bundle --splitting --format=esm \
  --minify --define:ngDevMode=false --target=es2022 --tsconfig="$root/tsconfig.app.json" \
  --outdir="$out" --log-level=warning
# The preview's own style sheet, so that the page lays the text out as the application does.
cp "$root/ui/editor/preview.css" "$out/preview.css"
node "$root/bench/preview/bench.mjs" "$out"
