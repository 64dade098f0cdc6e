#!/usr/bin/env bash
# The everyday suite: builds the plug-in, the tests and the tools in build/ (Release) and runs
# every test under ctest, including the RealtimeSanitizer session, the concurrency test and a
# replay of the state fuzzer's seeds. scripts/test.sh runs this first, then the other variants.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/common.sh

scripts/setup.sh
configure_preset release
cmake --build --preset release --parallel "$(nproc)"

# The editor tests open real windows: give them a virtual display.
on_display ctest --preset release --parallel "$(nproc)"
