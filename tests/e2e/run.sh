#!/usr/bin/env bash
# End-to-end scenarios: run after the interface is built (make test builds it first).
set -euo pipefail
cd "$(dirname "$0")/../.."
npm run --silent test:e2e
