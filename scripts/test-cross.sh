#!/usr/bin/env bash
# Proves a cross build under emulation:
#   scripts/test-cross.sh windows   Windows x86-64 under Wine    (build-windows/)
#   scripts/test-cross.sh arm64     Linux aarch64 under qemu-user (build-arm64/)
# 1. The engine's tests built for the target (ctest label "engine": the kernels this target runs
#    against the reference organ, voices, overdrive, stealing, the parameter ranges) and the
#    VST3 module's factory loaded as a host loads it (label "host": three classes, exports),
#    run through the emulator.
# 2. The demo rendered by the target's render tool through the target's own VST3 bundle with each
#    of the four factory programs, equal to the Linux x86-64 render (build/) within 1e-6.
# Each step's wall time is printed.
set -euo pipefail
cd "$(dirname "$0")/.."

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

step "Linux x86-64 reference render (build/)"
scripts/configure.sh
cmake --build build --parallel "$jobs" --target RuvAzozu_VST3 ruv_render render_check
out="$PWD/$cross/cross-test"
mkdir -p "$out"
programs=(0 1 2 3)
for program in "${programs[@]}"; do
    build/tools/render/ruv_render --bundle "$PWD/build/RuvAzozu_artefacts/Release/VST3/RUV AZOZU.vst3" \
        --program "$program" --out "$out/demo$program-linux-x86_64.wav" --bits 32
done

step "configure and build $cross/"
[ -f "$cross/CMakeCache.txt" ] || cmake --preset "$target"
cmake --build "$cross" --parallel "$jobs" --target RuvAzozu_VST3 ruv_render engine_tests factory_tests

bundle="$PWD/$cross/RuvAzozu_artefacts/Release/VST3/RUV AZOZU.vst3"
if [ "$target" = windows ]; then
    # A Wine prefix of the project's own, made once (about 30 s).
    export WINEPREFIX="${XDG_CACHE_HOME:-$HOME/.cache}/ruv-azozu/wine"
    export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
        step "Wine prefix"
        wineboot -i >/dev/null 2>&1
        wineserver -w
    fi
    # Only Windows' own DLLs: everything else is linked in statically.
    module="$bundle/Contents/x86_64-win/RUV AZOZU.vst3"
    imports="$(x86_64-w64-mingw32-objdump -p "$module" | sed -n 's/^\s*DLL Name: //p' | sort -u)"
    echo "The module imports: $(echo $imports)"
    if echo "$imports" | grep -qiE 'libstdc|libgcc|libwinpthread|zlib|libpng|libjpeg'; then
        echo "FAILED: the module needs MinGW's run-time DLLs" >&2
        exit 1
    fi
    run=(wine "$cross/tools/render/ruv_render.exe")
    renderBundle="$(winepath -w "$bundle")"
    renderOut="$(winepath -w "$out")\\"
else
    run=(qemu-aarch64 -L / "$cross/tools/render/ruv_render")
    renderBundle="$bundle"
    renderOut="$out/"
fi

step "engine and factory tests under emulation"
ctest --preset "$target" --parallel "$jobs"

step "demo renders under emulation"
for program in "${programs[@]}"; do
    echo "program $program:"
    "${run[@]}" --bundle "$renderBundle" --program "$program" --out "${renderOut}demo$program-$target.wav" --bits 32
    build/tools/render/render_check same "$out/demo$program-linux-x86_64.wav" "$out/demo$program-$target.wav" 1e-6
done

step "done"
echo "== $target: passed in $((SECONDS - started)) s"
