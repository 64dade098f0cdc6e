#!/usr/bin/env bash
# The Debug pass: the unit tests built in Debug (build-debug/), where JUCE's assertions and leak
# detectors are compiled in. Any assertion that fires fails its test; a leak fails the program.
# Optimised lightly (-O1, no debug info): the assertions stay, and the engine's long comparisons
# against its reference run several times faster than at -O0. Of those comparisons only the ones
# with random block sizes (1 to 2048 samples) run here, as in the AddressSanitizer variant; the
# Release suite runs them all.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ ! -f build-debug/CMakeCache.txt ]; then
    cmake -S . -B build-debug -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-O1 -DRUV_INSTALL_PLUGIN=OFF
fi
cmake --build build-debug --parallel "$(nproc)" --target unit_tests

xvfb-run -a -s "-screen 0 1280x1024x24" \
    ctest --test-dir build-debug --label-regex '^unit$' --output-on-failure --parallel "$(nproc)" \
        --exclude-regex 'Performances/.*_blocks[0-9]'
