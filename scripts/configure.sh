#!/usr/bin/env bash
# Configures the shared Release build tree (build/, CMakePresets.json's "release") once; later
# calls are no-ops.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ ! -f build/CMakeCache.txt ]; then
    cmake --preset release
fi
