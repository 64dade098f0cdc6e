#!/usr/bin/env bash
# Proves a cross build under emulation:
#   scripts/test-cross.sh windows   Windows x86-64 under Wine    (build-windows/)
#   scripts/test-cross.sh arm64     Linux aarch64 under qemu-user (build-arm64/)
# Everything runs as ctest tests of the cross build's tree (the cross test presets), through the
# emulator: the engine's tests (the kernels this target runs against the reference organ), the
# VST3 module's factory as a host reads it, the host-level tests that load the target's own
# bundles through JUCE's hosting code cross-built for the target, and the demo rendered through
# the target's VST3 bundle with each factory program, equal to the Linux x86-64 render (build/)
# within 1e-6. Each step's wall time is printed.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/common.sh

target="${1:-}"
case "$target" in
    windows|arm64) ;;
    *) echo "usage: $0 windows|arm64" >&2; exit 2 ;;
esac

started=$SECONDS
step_started=$SECONDS
step() {
    echo "== $target: $1 (previous step $((SECONDS - step_started)) s)"
    step_started=$SECONDS
}

step "packages"
scripts/setup-cross.sh "$target"
cross="build-$target"
jobs="$(nproc)"

step "Linux x86-64 reference renders (build/)"
configure_preset release
cmake --build build --parallel "$jobs" --target RuvAzozu_VST3 ruv_render
references="$PWD/$cross/reference-renders" # RUV_REFERENCE_RENDERS of the cross build
mkdir -p "$references"
for program in 0 1 2 3; do
    build/tools/render/ruv_render --bundle "$PWD/build/RuvAzozu_artefacts/Release/VST3/RUV AZOZU.vst3" \
        --program "$program" --out "$references/demo$program.wav" --bits 32
done

step "configure and build $cross/"
configure_preset "$target"
cmake --build --preset "$target-tests" --parallel "$jobs"

if [ "$target" = windows ]; then
    # A Wine prefix of the project's own, made once (about 30 s).
    export WINEPREFIX="${XDG_CACHE_HOME:-$HOME/.cache}/ruv-azozu/wine"
    export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
        step "Wine prefix"
        wineboot -i >/dev/null 2>&1
        wineserver -w
    fi
fi

step "tests under emulation"
if [ "$target" = windows ]; then
    # One virtual display for every Wine program of the run (tests/WineStandalone.sh says why).
    on_display ctest --preset "$target" --parallel "$jobs" ${RUV_CTEST_JUNIT:+--output-junit "$RUV_CTEST_JUNIT"}
else
    ctest --preset "$target" --parallel "$jobs" ${RUV_CTEST_JUNIT:+--output-junit "$RUV_CTEST_JUNIT"}
fi

step "done"
echo "== $target: passed in $((SECONDS - started)) s"
