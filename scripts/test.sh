#!/usr/bin/env bash
# The whole suite, as CI runs it. First the everyday suite (scripts/test-quick.sh: build/, Release),
# then the proof variants, each in its own build tree, configured once and building only what
# it runs:
#   build-asan/   AddressSanitizer + UndefinedBehaviorSanitizer (GCC): unit, host-level, factory
#                 and concurrency tests
#   build-tsan/   ThreadSanitizer (GCC): the concurrency test
#   build-fuzz/   libFuzzer + ASan + UBSan (clang 14): about a minute of state fuzzing
# Every variant runs even when an earlier one failed; the last line sums up all of them.
set -uo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh || exit 1

jobs="$(nproc)"
logs="$(mktemp -d)"
trap 'rm -rf "$logs"' EXIT

passed=0
failed=0
results=()

# Adds a ctest log's counts to the totals; a variant that never reached ctest counts as a failure.
record() {
    local name="$1" log="$2" started="$3" closing
    closing="$(grep -E '[0-9]+ tests? failed out of [0-9]+' "$log" | tail -n 1)"
    if [[ "$closing" =~ ([0-9]+)\ tests?\ failed\ out\ of\ ([0-9]+) ]]; then
        local f="${BASH_REMATCH[1]}" total="${BASH_REMATCH[2]}"
        passed=$((passed + total - f))
        failed=$((failed + f))
        results+=("$(printf '%-44s %4d passed, %d failed  (%ds)' "$name" $((total - f)) "$f" $((SECONDS - started)))")
    else
        failed=$((failed + 1))
        results+=("$(printf '%-44s did not build or run  (%ds)' "$name" $((SECONDS - started)))")
    fi
}

banner() { printf '\n==== %s ====\n' "$1"; }

configure_once() {
    local dir="$1"; shift
    [ -f "$dir/CMakeCache.txt" ] || "$@" -S . -B "$dir" -DCMAKE_BUILD_TYPE=Release -DRUV_INSTALL_PLUGIN=OFF
}

on_display() { xvfb-run -a -s "-screen 0 1280x1024x24" "$@"; }

# 1. The everyday suite.
banner "Release: unit, host-level, factory, render, concurrency, RealtimeSanitizer, fuzz seeds"
started=$SECONDS
scripts/test-quick.sh 2>&1 | tee "$logs/release.log"
record "Release suite (build/)" "$logs/release.log" "$started"

# 2. AddressSanitizer + UBSan over the unit, host-level, factory and concurrency tests. Every
#    finding is fatal (the build uses -fno-sanitize-recover), leaks included, except two leaks
#    in the framework's bundled LV2 host library (tests/lsan-suppressions.txt). Left out: the
#    programs this variant does not build, the packaging and LV2 metadata checks (no code of ours
#    runs there) and the reference comparisons with fixed block sizes (the random-size ones run).
asan_skips='_NOT_BUILT$|^lv2[.]|^package[.]|^render[.]|Performances/.*_blocks[0-9]' 
banner "AddressSanitizer + UBSan (build-asan/)"
started=$SECONDS
{
    configure_once build-asan cmake -DRUV_SANITIZE=address -DRUV_BUILD_TOOLS=OFF &&
    cmake --build build-asan --parallel "$jobs" --target unit_tests host_tests factory_tests concurrency_tests &&
    ASAN_OPTIONS=detect_leaks=1:fast_unwind_on_malloc=0 \
    LSAN_OPTIONS="suppressions=$PWD/tests/lsan-suppressions.txt:print_suppressions=0" \
    UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
        on_display ctest --test-dir build-asan --output-on-failure --parallel "$jobs" \
            --exclude-regex "$asan_skips"
} 2>&1 | tee "$logs/asan.log"
record "AddressSanitizer + UBSan (build-asan/)" "$logs/asan.log" "$started"

# 3. ThreadSanitizer over the concurrency test: any data race fails it.
banner "ThreadSanitizer (build-tsan/)"
started=$SECONDS
{
    configure_once build-tsan cmake -DRUV_SANITIZE=thread -DRUV_BUILD_TESTS=OFF &&
    cmake --build build-tsan --parallel "$jobs" --target concurrency_tests &&
    TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
        on_display ctest --test-dir build-tsan --output-on-failure
} 2>&1 | tee "$logs/tsan.log"
record "ThreadSanitizer (build-tsan/)" "$logs/tsan.log" "$started"

# 4. About a minute of state fuzzing from the committed seeds.
banner "State fuzzer, libFuzzer + ASan + UBSan (build-fuzz/)"
started=$SECONDS
{
    configure_once build-fuzz env CC=clang-14 CXX=clang++-14 cmake -DRUV_SANITIZE=fuzzer -DRUV_BUILD_TESTS=OFF &&
    cmake --build build-fuzz --parallel "$jobs" --target state_fuzzer &&
    ctest --test-dir build-fuzz --output-on-failure
} 2>&1 | tee "$logs/fuzz.log"
record "State fuzzer (build-fuzz/)" "$logs/fuzz.log" "$started"

# 5. The Debug pass (assertions and leak detectors on), where the tree has one.
if [ -x scripts/test-debug.sh ]; then
    banner "Debug pass (scripts/test-debug.sh)"
    started=$SECONDS
    scripts/test-debug.sh 2>&1 | tee "$logs/debug.log"
    record "Debug pass" "$logs/debug.log" "$started"
fi

banner "Summary"
printf '%s\n' "${results[@]}"
printf 'Whole run: %d s\n' "$SECONDS"
printf 'total: %d passed, %d failed\n' "$passed" "$failed"
[ "$failed" -eq 0 ]
