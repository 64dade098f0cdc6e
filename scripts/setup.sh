#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need; quick when they are already there.
set -euo pipefail
source "$(dirname "$0")/common.sh"

packages=(
    g++ cmake pkg-config ccache
    juce-modules-source
    libx11-dev libxext-dev libxrandr-dev libxinerama-dev libxcursor-dev libxrender-dev libxtst-dev
    libfreetype-dev libasound2-dev libpng-dev libjpeg-dev zlib1g-dev
    libjack-jackd2-dev
    libgtest-dev
    xvfb xauth
    lilv-utils lv2-dev dpkg-dev file
    # Sanitizer and fuzzing variants of the suite: RealtimeSanitizer links with clang 22,
    # the state fuzzer builds with clang 14's libFuzzer.
    clang-22 libclang-rt-22-dev
    clang-14 libclang-rt-14-dev
)

install_packages "${packages[@]}"
