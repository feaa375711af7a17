#!/usr/bin/env bash
# Sets up, builds and runs every test suite: core unit (GoogleTest), front-end unit
# (node), browser (Chromium) and host end-to-end (the real executable; each of those
# test files starts its own Xvfb). Extra arguments go to ctest, e.g. -R '^core\.'.
set -euo pipefail
repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$repo/dev/setup.sh"
cd "$repo/build"
ctest --output-on-failure -j"$(nproc)" "$@"
