#!/usr/bin/env bash
# Sets up, builds and starts Veyra.
set -euo pipefail
repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$repo/dev/setup.sh"
exec "$repo/build/veyra" "$@"
