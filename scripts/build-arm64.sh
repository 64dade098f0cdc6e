#!/usr/bin/env bash
# Cross-builds the 64-bit ARM Linux VST3 and LV2 plug-ins, the standalone program and the render
# tool in build-arm64/ and packs them into a Debian package for arm64.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/common.sh

scripts/setup-cross.sh arm64
configure_preset arm64
cmake --build --preset arm64 --parallel "$(nproc)"

(cd build-arm64 && cpack -G DEB >/dev/null)
echo "Built: $(ls "$(pwd)"/build-arm64/ruv-azozu_*_arm64.deb)"
