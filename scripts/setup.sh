#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need; quick when they are already there.
#   scripts/setup.sh build   what building, installing and the demo render need (scripts/build.sh)
#   scripts/setup.sh         that and what the test suite needs besides
set -euo pipefail
source "$(dirname "$0")/common.sh"

build_packages=(
    g++ cmake pkg-config ccache
    juce-modules-source
    libx11-dev libxext-dev libxrandr-dev libxinerama-dev libxcursor-dev libxrender-dev
    libfreetype-dev libasound2-dev libpng-dev libjpeg-dev zlib1g-dev
    libjack-jackd2-dev
    lv2-dev
)

test_packages=(
    libxtst-dev
    libgtest-dev
    xvfb xauth
    lilv-utils dpkg-dev file
    # The control-port LV2 edition's checks: hosted through lilv, validated (lv2_validate runs
    # sord_validate), and played by jalv's console under JACK's dummy driver.
    liblilv-dev sordi jalv jackd2
    desktop-file-utils
    # Sanitizer and fuzzing variants of the suite: RealtimeSanitizer links with clang 22,
    # the state fuzzer builds with clang 14's libFuzzer.
    clang-22 libclang-rt-22-dev
    clang-14 libclang-rt-14-dev
)

case "${1:-all}" in
    build) install_packages "${build_packages[@]}" ;;
    all)   install_packages "${build_packages[@]}" "${test_packages[@]}" ;;
    *)     echo "usage: $0 [build]" >&2; exit 2 ;;
esac
