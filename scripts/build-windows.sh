#!/usr/bin/env bash
# Cross-builds the Windows x86-64 VST3 plug-in and standalone program with MinGW-w64 in
# build-windows/, with their setup program (made by the build, cmake/WindowsSetup.cmake) and a
# .zip of the same files for those who copy them by hand.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/common.sh

scripts/setup-cross.sh windows
configure_preset windows
cmake --build --preset windows --parallel "$(nproc)"

# Hosts ship no MinGW run-time: the module and the program may import Windows' own DLLs only.
for binary in "build-windows/RuvAzozu_artefacts/Release/VST3/RUV AZOZU.vst3/Contents/x86_64-win/RUV AZOZU.vst3" \
              "build-windows/RuvAzozu_artefacts/Release/Standalone/RUV AZOZU.exe"; do
    cmake -DOBJDUMP=x86_64-w64-mingw32-objdump -DBINARY="$binary" -P tests/WindowsImports.cmake
done

(cd build-windows && cpack -G ZIP >/dev/null)
echo "Built: $(pwd)/build-windows/RUV-AZOZU-0.1.0-windows-x64-setup.exe"
echo "       $(pwd)/build-windows/RUV-AZOZU-0.1.0-windows-x64.zip"
