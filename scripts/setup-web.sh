#!/usr/bin/env bash
# Installs what the web edition needs on Debian 12; quick when everything is already there.
#   scripts/setup-web.sh build   what building the site needs (scripts/build-web.sh)
#   scripts/setup-web.sh         that and what its tests need besides (scripts/test-web.sh)
set -euo pipefail
source "$(dirname "$0")/common.sh"

# Debian's emscripten (clang 14, frozen prebuilt system libraries: nothing fetched at build time),
# JUCE's module sources, zlib's headers (JUCE's core includes them); node runs the exporter (the
# machine's own Node.js where it has one, else Debian's).
install_packages emscripten binaryen juce-modules-source zlib1g-dev cmake ninja-build zip ccache
command -v node >/dev/null || install_packages nodejs

# The tests: Debian's Chromium, driven headless; g++ for the native reference driver; npm for the
# pinned playwright-core.
if [ "${1:-all}" = all ]; then
    install_packages chromium g++
    command -v npm >/dev/null || install_packages npm
fi
