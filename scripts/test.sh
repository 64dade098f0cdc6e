#!/usr/bin/env bash
# The whole suite, as CI runs it. First the everyday suite (scripts/test-quick.sh: build/, Release),
# then the proof variants, each declared in CMakePresets.json with its own build tree, configured
# once, building only what it runs and selecting its tests by label:
#   asan   build-asan/   AddressSanitizer + UndefinedBehaviorSanitizer (GCC) in Debug, with
#                        JUCE's assertions and leak detectors on: engine, unit, host-level,
#                        factory and concurrency tests
#   tsan   build-tsan/   ThreadSanitizer (GCC): the concurrency test
#   fuzz   build-fuzz/   libFuzzer + ASan + UBSan (clang 14): about a minute of state fuzzing
# then the web edition in headless Chromium (scripts/test-web.sh, build-web/),
# then the cross builds, each proven under its emulator (scripts/test-cross.sh):
#   windows  build-windows/  Windows x86-64 (MinGW-w64) under Wine
#   arm64    build-arm64/    Linux aarch64 under qemu-user
# and last the release set of what they built (tests/ReleaseSet.sh: scripts/release.sh --ci).
# Every variant runs even when an earlier one failed; the last line sums up all of them.
set -uo pipefail
cd "$(dirname "$0")/.."
source scripts/common.sh

scripts/setup.sh tests || exit 1
# The upgrades of this machine's own headers that the arm64 packages bring, before anything is
# compiled (scripts/setup-cross.sh says why); quick where they are installed.
scripts/setup-cross.sh arm64-host || exit 1

jobs="$(nproc)"
logs="$(mktemp -d)"
trap 'rm -rf "$logs"' EXIT

# The last parts' packages (the web edition's and the cross builds') install while the first
# parts build: apt waits on the network and the disk more than on the cores (about 4 min on a
# fresh machine). Nothing else calls apt before those parts, which wait for it first; where it
# failed, their own setup runs again and reports why.
# Debian's package checks (lintian, appstreamcli) go first: the first part's tests use them.
(scripts/setup.sh checks && scripts/setup-web.sh && scripts/setup-cross.sh windows && scripts/setup-cross.sh arm64) >"$logs/later-setup.log" 2>&1 &
later_setup=$!
export RUV_CHECKS_IN_BACKGROUND=1

# Once they are in, the last part's tree (arm64) builds beside the parts before it at the lowest
# priority: it takes the time the cores would otherwise idle (the fuzzer's one thread, tests
# waiting on windows and on Wine, configuring, linking) and next to none from the rest. Its own
# part waits for it, then builds what is left and reports any failure itself.
(
    renice -n 19 -p "$BASHPID" >/dev/null
    while kill -0 "$later_setup" 2>/dev/null; do sleep 5; done
    configure_preset arm64 && cmake --build --preset arm64-tests --parallel "$jobs"
) >"$logs/arm64-prebuild.log" 2>&1 &
arm64_prebuild=$!

passed=0
failed=0
results=()

# Adds a variant's counts, read from ctest's own JUnit results, to the totals; a variant that
# never reached ctest counts as a failure.
junit_count() {
    sed -n "s/^[[:space:]]*$2=\"\([0-9]*\)\".*/\1/p" "$1" | head -n 1
}

record() {
    local name="$1" junit="$2" started="$3"
    if [ -s "$junit" ]; then
        local tests failures skipped
        tests="$(junit_count "$junit" tests)"
        failures="$(junit_count "$junit" failures)"
        skipped=$(( $(junit_count "$junit" disabled) + $(junit_count "$junit" skipped) ))
        local run=$((tests - skipped))
        passed=$((passed + run - failures))
        failed=$((failed + failures))
        results+=("$(printf '%-44s %4d passed, %d failed, %d not run  (%ds)' "$name" $((run - failures)) "$failures" "$skipped" $((SECONDS - started)))")
    else
        failed=$((failed + 1))
        results+=("$(printf '%-44s did not build or run  (%ds)' "$name" $((SECONDS - started)))")
    fi
}

# The same for a part that is one script, counted as one test.
record_exit() {
    local name="$1" status="$2" started="$3"
    if [ "$status" -eq 0 ]; then
        passed=$((passed + 1))
        results+=("$(printf '%-44s %4d passed, %d failed, %d not run  (%ds)' "$name" 1 0 0 $((SECONDS - started)))")
    else
        failed=$((failed + 1))
        results+=("$(printf '%-44s %4d passed, %d failed, %d not run  (%ds)' "$name" 0 1 0 $((SECONDS - started)))")
    fi
}

banner() { printf '\n==== %s ====\n' "$1"; }

# Configures a preset's tree once, builds what it runs and runs its tests.
run_preset() {
    local preset="$1" display="$2"
    configure_preset "$preset" &&
    cmake --build --preset "$preset" --parallel "$jobs" &&
    if [ "$display" = display ]; then
        on_display ctest --preset "$preset" --parallel "$jobs" ${RUV_CTEST_JUNIT:+--output-junit "$RUV_CTEST_JUNIT"}
    else
        ctest --preset "$preset" ${RUV_CTEST_JUNIT:+--output-junit "$RUV_CTEST_JUNIT"}
    fi
}

# 1. The everyday suite.
banner "Release: unit, host-level, factory, render, concurrency, RealtimeSanitizer, fuzz seeds"
started=$SECONDS
RUV_CTEST_JUNIT="$logs/release.xml" scripts/test-quick.sh 2>&1 | tee "$logs/release.log"
record "Release suite (build/)" "$logs/release.xml" "$started"

# 2. AddressSanitizer + UBSan over the engine, unit, host-level, factory and concurrency tests,
#    built in Debug (unoptimised, cmake/Options.cmake): a JUCE assertion that fires in the code a
#    test program links fails its test, and an object the leak detector finds fails the
#    program. The framework's modules get AddressSanitizer alone (cmake/Proofs.cmake says why).
#    Every finding is fatal (the build uses -fno-sanitize-recover), leaks included, except two
#    leaks in the framework's bundled LV2 host library (tests/lsan-suppressions.txt). Left out:
#    the tests labelled "format" (packaging, LV2 metadata, render tool: no code of ours runs
#    there that the others do not run) and "long" (the fixed-block-size reference comparisons;
#    the random-size ones run).
banner "AddressSanitizer + UBSan in Debug (build-asan/)"
started=$SECONDS
RUV_CTEST_JUNIT="$logs/asan.xml" run_preset asan display 2>&1 | tee "$logs/asan.log"
record "AddressSanitizer + UBSan in Debug (build-asan/)" "$logs/asan.xml" "$started"

# 3. ThreadSanitizer over the concurrency test: any data race fails it.
banner "ThreadSanitizer (build-tsan/)"
started=$SECONDS
RUV_CTEST_JUNIT="$logs/tsan.xml" run_preset tsan display 2>&1 | tee "$logs/tsan.log"
record "ThreadSanitizer (build-tsan/)" "$logs/tsan.xml" "$started"

# 4. About a minute of state fuzzing from the committed seeds.
banner "State fuzzer, libFuzzer + ASan + UBSan (build-fuzz/)"
started=$SECONDS
RUV_CTEST_JUNIT="$logs/fuzz.xml" run_preset fuzz none 2>&1 | tee "$logs/fuzz.log"
record "State fuzzer (build-fuzz/)" "$logs/fuzz.xml" "$started"

# 5. The web edition: the engine compiled to wasm, the page in headless Chromium
#    (scripts/test-web.sh: its renders equal the native baseline kernels', its controls, MIDI).
wait "$later_setup"
printf '\n==== Packages of the last parts, installed meanwhile (exit %d) ====\n' "$?"
cat "$logs/later-setup.log"

banner "Web edition in headless Chromium (build-web/)"
started=$SECONDS
RUV_CTEST_JUNIT="$logs/web.xml" scripts/test-web.sh 2>&1 | tee "$logs/web.log"
record "Web edition in headless Chromium (build-web/)" "$logs/web.xml" "$started"

# 6. The cross builds under emulation: the engine against the reference, the VST3 factory, the
#    host-level tests through the target's own hosting code and bundles, and the demo rendered
#    with each factory program equal to this machine's render.
for target in windows arm64; do
    case "$target" in
        windows) name="Windows x86-64 under Wine (build-windows/)" ;;
        arm64)   name="Linux aarch64 under qemu (build-arm64/)" ;;
    esac
    banner "$name"
    started=$SECONDS
    [ "$target" = arm64 ] && wait "$arm64_prebuild"
    RUV_CTEST_JUNIT="$logs/$target.xml" scripts/test-cross.sh "$target" 2>&1 | tee "$logs/$target.log"
    record "$name" "$logs/$target.xml" "$started"
done

# 7. The release set of what this run built (scripts/release.sh --ci: no build of its own).
banner "Release set: checksums and notes (scripts/release.sh --ci)"
started=$SECONDS
tests/ReleaseSet.sh "$logs/release-set" 2>&1 | tee "$logs/release-set.log"
record_exit "Release set (scripts/release.sh --ci)" "${PIPESTATUS[0]}" "$started"

banner "Summary"
printf '%s\n' "${results[@]}"
printf 'Whole run: %d s\n' "$SECONDS"
printf 'total: %d passed, %d failed\n' "$passed" "$failed"
[ "$failed" -eq 0 ]
