#!/usr/bin/env bash
# The whole suite, as CI runs it (.ci/run): the parts listed below, in order, each in its own
# build tree (a preset of CMakePresets.json, configured once, building only what it runs, through
# ccache), then a summary of all of them. Every part runs even when an earlier one failed; the
# exit status is non-zero when any part failed.
#   scripts/test.sh          installs what it needs (apt, through sudo for a user) and runs them
#   scripts/test.sh --list   prints the parts (name, tree, what it proves) and runs nothing
set -uo pipefail
cd "$(dirname "$0")/.." || exit 1
source scripts/common.sh

part_names=()
part_trees=()
part_runners=()
part_proofs=()

# One part: its name, its build tree ("-": none of its own), its runner (a command, split into
# words when it runs; the runner functions are below) and what it proves. A part with a tree
# runs ctest there and is counted from ctest's JUnit file (RUV_CTEST_JUNIT, which its runner
# passes on); a part without one is one script, counted as one test by its exit status.
part() {
    part_names+=("$1")
    part_trees+=("$2")
    part_runners+=("$3")
    part_proofs+=("$4")
}

#    name        tree            runner                           what it proves
part release     build/          scripts/test-quick.sh            "the everyday suite, every label in Release: engine, plug-in, editor, hosts, formats, real time, threads"
part asan        build-asan/     "run_preset asan on_display"     "AddressSanitizer + UBSan in Debug, JUCE's assertions on: engine, unit, host-level, concurrency tests"
part tsan        build-tsan/     "run_preset tsan on_display"     "ThreadSanitizer: the concurrency test finds no data race"
part fuzz        build-fuzz/     "run_preset fuzz"                "libFuzzer + ASan + UBSan (clang 14): a minute of hostile saved states from the seeds"
part web         build-web/      scripts/test-web.sh              "the web edition in headless Chromium: renders equal to native, controls, MIDI, presets, offline"
part windows     build-windows/  "scripts/test-cross.sh windows"  "Windows x86-64 under Wine: engine, VST3 factory, host-level, renders, standalone, setup program"
part arm64       build-arm64/    "scripts/test-cross.sh arm64"    "Linux aarch64 under qemu: engine, VST3 factory, host-level, control-port LV2, renders"
part release-set -               run_release_set                  "scripts/release.sh --ci over what this run built: checksums, notes and their controls"

if [ "${1:-}" = --list ]; then
    for i in "${!part_names[@]}"; do
        printf '%-12s %-15s %s\n' "${part_names[$i]}" "${part_trees[$i]}" "${part_proofs[$i]}"
    done
    exit 0
fi

jobs="$(nproc)"
logs="$(mktemp -d)"
trap 'rm -rf "$logs"' EXIT

# ---- Packages and build scheduling ----------------------------------------------------------------
# The run's packages install in two steps, and a cross tree builds beside the earlier parts:
#  1. before anything is compiled, the first parts' packages, and the upgrades of this machine's
#     own headers that the arm64 packages bring (scripts/setup-cross.sh says why: headers that
#     change under a build tree rebuild everything that includes them);
#  2. in the background while the first parts build, the later parts' packages: Debian's package
#     checks first (the first part's tests wait for lintian and appstream), then the web
#     edition's and the cross builds'. apt waits on the network and the disk more than on the
#     cores (about 4 min on a fresh machine). The parts that need them wait for that job first;
#     where it failed, their own setup runs again and reports why;
#  3. once those are in, the trees in background_builds build at the lowest priority, taking the
#     time the cores would otherwise idle (the fuzzer's one thread, tests waiting on windows and
#     on Wine, configuring, linking) and next to none from the rest. Their parts wait for them,
#     then build what is left and report any failure themselves.
# A fresh-machine CI run stays well under an hour this way (about 20 min).

# The parts whose packages install in the background, and the trees built beside the earlier
# parts at the lowest priority, one after the other (their test build presets).
later_parts=(web windows arm64)
background_builds=(arm64)

install_first_packages() {
    scripts/setup.sh tests && scripts/setup-cross.sh arm64-host
}

start_later_packages() {
    (scripts/setup.sh checks && scripts/setup-web.sh && scripts/setup-cross.sh windows && scripts/setup-cross.sh arm64) \
        >"$logs/later-packages.log" 2>&1 &
    later_packages=$!
    later_packages_awaited=0
    # scripts/test-quick.sh then installs only the tests' packages and waits for the checks'.
    export RUV_CHECKS_IN_BACKGROUND=1
}

start_background_builds() {
    (
        renice -n 19 -p "$BASHPID" >/dev/null
        while kill -0 "$later_packages" 2>/dev/null; do sleep 5; done
        for preset in "${background_builds[@]}"; do
            configure_preset "$preset" && cmake --build --preset "$preset-tests" --parallel "$jobs"
        done
    ) >"$logs/background-builds.log" 2>&1 &
    background_builds_job=$!
}

wait_for_later_packages() {
    if [ "$later_packages_awaited" -eq 0 ]; then
        wait "$later_packages"
        printf '\n==== Packages of the later parts, installed meanwhile (exit %d) ====\n' "$?"
        cat "$logs/later-packages.log"
        later_packages_awaited=1
    fi
}

# Whether the first argument is one of the others.
one_of() {
    local item
    for item in "${@:2}"; do
        [ "$item" = "$1" ] && return 0
    done
    return 1
}

# What a part waits for before it starts.
before_part() {
    if one_of "$1" "${later_parts[@]}"; then
        wait_for_later_packages
    fi
    if one_of "$1" "${background_builds[@]}"; then
        wait "$background_builds_job"
    fi
}

# ---- Runners --------------------------------------------------------------------------------------

# Configures a preset's tree once, builds what it runs and runs its tests (on a virtual display
# of their own with on_display: the editor's tests open real windows).
run_preset() {
    local preset="$1" display="${2:-}"
    configure_preset "$preset" &&
    cmake --build --preset "$preset" --parallel "$jobs" &&
    if [ "$display" = on_display ]; then
        on_display ctest --preset "$preset" --parallel "$jobs" ${RUV_CTEST_JUNIT:+--output-junit "$RUV_CTEST_JUNIT"}
    else
        ctest --preset "$preset" ${RUV_CTEST_JUNIT:+--output-junit "$RUV_CTEST_JUNIT"}
    fi
}

run_release_set() {
    tests/ReleaseSet.sh "$logs/release-set"
}

# ---- Counting -------------------------------------------------------------------------------------

passed=0
failed=0
results=()

junit_count() {
    sed -n "s/^[[:space:]]*$2=\"\([0-9]*\)\".*/\1/p" "$1" | head -n 1
}

# Adds a part's counts to the totals and its line to the summary. A part with a tree is counted
# from ctest's JUnit results: where they are missing it never reached ctest and counts as one
# failure, and a runner that failed where ctest counted no failure (a test program that could
# not start, a step after ctest) adds one. A part without a tree counts as one test.
record() {
    local index="$1" status="$2" seconds="$3"
    local name="${part_names[$index]}" tree="${part_trees[$index]}" junit="$logs/${part_names[$index]}.xml"
    local run=1 failures=0 skipped=0 note=""
    if [ "$tree" = - ]; then
        [ "$status" -eq 0 ] || failures=1
    elif [ -s "$junit" ]; then
        local tests
        tests="$(junit_count "$junit" tests)"
        failures="$(junit_count "$junit" failures)"
        skipped=$(( $(junit_count "$junit" disabled) + $(junit_count "$junit" skipped) ))
        run=$((tests - skipped))
        if [ "$status" -ne 0 ] && [ "$failures" -eq 0 ]; then
            run=$((run + 1))
            failures=1
            note="  the runner failed (exit $status) where ctest counted no failure"
        fi
    else
        failed=$((failed + 1))
        results+=("$(printf '%-12s %-15s did not build or run  (%ds)' "$name" "$tree" "$seconds")")
        return
    fi
    passed=$((passed + run - failures))
    failed=$((failed + failures))
    results+=("$(printf '%-12s %-15s %4d passed, %d failed, %d not run  (%ds)%s' \
        "$name" "$tree" $((run - failures)) "$failures" "$skipped" "$seconds" "$note")")
}

# ---- The run --------------------------------------------------------------------------------------

install_first_packages || exit 1
start_later_packages
start_background_builds

for i in "${!part_names[@]}"; do
    before_part "${part_names[$i]}"
    printf '\n==== %s (%s): %s ====\n' "${part_names[$i]}" "${part_trees[$i]}" "${part_proofs[$i]}"
    read -ra runner <<<"${part_runners[$i]}"
    started=$SECONDS
    RUV_CTEST_JUNIT="$logs/${part_names[$i]}.xml" "${runner[@]}" 2>&1 | tee "$logs/${part_names[$i]}.log"
    record "$i" "${PIPESTATUS[0]}" $((SECONDS - started))
done

printf '\n==== Summary ====\n'
printf '%s\n' "${results[@]}"
printf 'Whole run: %d s\n' "$SECONDS"
printf 'total: %d passed, %d failed\n' "$passed" "$failed"
[ "$failed" -eq 0 ]
