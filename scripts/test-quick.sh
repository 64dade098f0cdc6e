#!/usr/bin/env bash
# The everyday suite: builds the plug-in, the tests and the tools in build/ (Release) and runs
# every test under ctest, including the RealtimeSanitizer session, the concurrency test and a
# replay of the state fuzzer's seeds. scripts/test.sh runs this first, then the other parts.
#   scripts/test-quick.sh                 every test
#   scripts/test-quick.sh CTEST-OPTIONS   the tests ctest's options select (-R NAME, -L LABEL)
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/common.sh

# Under scripts/test.sh the package checks' tools install in the background meanwhile
# (RUV_CHECKS_IN_BACKGROUND), and the tests wait for them below.
if [ -n "${RUV_CHECKS_IN_BACKGROUND:-}" ]; then
    scripts/setup.sh tests
else
    scripts/setup.sh
fi
configure_preset release
# A tree that scripts/build.sh configured builds no tests: turned on here, the plug-in's objects
# stay as they are.
if grep -qE '^RUV_BUILD_(TESTS|PROOFS):BOOL=OFF' build/CMakeCache.txt; then
    cmake --preset release -DRUV_BUILD_TESTS=ON -DRUV_BUILD_PROOFS=ON
fi
cmake --build --preset release --parallel "$(nproc)"

if [ -n "${RUV_CHECKS_IN_BACKGROUND:-}" ]; then
    wait_for_packages lintian appstream || scripts/setup.sh checks
fi
# The editor tests open real windows: give them a virtual display.
on_display ctest --preset release --parallel "$(nproc)" ${RUV_CTEST_JUNIT:+--output-junit "$RUV_CTEST_JUNIT"} "$@"
