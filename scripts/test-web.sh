#!/usr/bin/env bash
# The web edition's proofs: builds the site (scripts/build-web.sh), then the native reference
# driver, and runs the tests under ctest in build-web/native: the page in Debian's Chromium,
# headless, driven by playwright-core (pinned in web/package-lock.json; no browser download).
# Then the render speeds (web/bench/bench.mjs --quick: the page, the module alone and the native
# baseline, and their ratios), printed for the record; a benchmark, it never fails the run. Exits
# with ctest's status. Screenshots go to docs/web-desktop.png and docs/web-phone.png.
set -uo pipefail
cd "$(dirname "$0")/.."

scripts/setup-web.sh || exit 1
scripts/build-web.sh || exit 1

# npm ci only when the lock file changed since the last install.
if ! cmp -s web/package-lock.json web/node_modules/.package-lock.json 2>/dev/null; then
    (cd web && npm ci --ignore-scripts --no-audit --no-fund) || exit 1
fi

[ -f build-web/native/build.ninja ] || cmake -S web -B build-web/native -G Ninja -DCMAKE_BUILD_TYPE=Release || exit 1
cmake --build build-web/native --parallel "$(nproc)" || exit 1
# Configured again each run: the list of browser cases is read from the test file.
cmake build-web/native >/dev/null || exit 1
ctest --test-dir build-web/native --output-on-failure --parallel "$(nproc)" \
    ${RUV_CTEST_JUNIT:+--output-junit "$RUV_CTEST_JUNIT"}
status=$?
node web/bench/bench.mjs --quick build-web/site build-web/native/ruv_web_native || echo "(the benchmark did not run)"
exit $status
