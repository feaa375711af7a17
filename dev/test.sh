#!/usr/bin/env bash
# Sets up, builds and runs every test suite: the lint, format and type checks first, then
# core unit (GoogleTest), front-end unit (node), browser (Chromium) and host end-to-end (the
# real executable; each of those test files starts its own Xvfb). Extra arguments go to
# ctest instead, e.g. -R '^core\.'.
set -euo pipefail
repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$repo/dev/setup.sh"
cd "$repo/build"
if [ "$#" -gt 0 ]; then
  exec ctest --output-on-failure -j"$(nproc)" "$@"
fi
# A convention broken shows at once, before the long suites run.
ctest --output-on-failure -j"$(nproc)" -R '^lint\.'
ctest --output-on-failure -j"$(nproc)" -E '^lint\.'
