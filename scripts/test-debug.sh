#!/usr/bin/env bash
# The Debug pass (CMakePresets.json's "debug", build-debug/): the engine and unit tests built in
# Debug, where JUCE's assertions and leak detectors are compiled in. Any assertion that fires
# fails its test; a leak fails the program. Optimised lightly (-O1, no debug info): the assertions
# stay, and the engine's comparisons against its reference run several times faster than at -O0.
# Tests labelled "long" (the comparisons with fixed block sizes) run in the Release suite only.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/common.sh

configure_preset debug
cmake --build --preset debug --parallel "$(nproc)"

on_display ctest --preset debug --parallel "$(nproc)" ${RUV_CTEST_JUNIT:+--output-junit "$RUV_CTEST_JUNIT"}
