#!/usr/bin/env bash
# Cross-builds the Windows x86-64 VST3 plug-in and standalone program with MinGW-w64 in
# build-windows/ and packs them into a .zip to unpack into C:\Program Files\Common Files\VST3.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup-cross.sh windows
[ -f build-windows/CMakeCache.txt ] || cmake --preset windows
cmake --build --preset windows --parallel "$(nproc)"

# Hosts ship no MinGW run-time: the module may import Windows' own DLLs only.
module="build-windows/RuvAzozu_artefacts/Release/VST3/RUV AZOZU.vst3/Contents/x86_64-win/RUV AZOZU.vst3"
if x86_64-w64-mingw32-objdump -p "$module" | grep -iE 'DLL Name: .*(libstdc|libgcc|libwinpthread|zlib|png|jpeg)'; then
    echo "The VST3 module needs MinGW's DLLs" >&2
    exit 1
fi

(cd build-windows && cpack -G ZIP >/dev/null)
echo "Built: $(pwd)/build-windows/RUV-AZOZU-0.1.0-windows-x64.zip"
