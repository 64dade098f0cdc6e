#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need; quick when they are already there.
#   scripts/setup.sh build   what building, installing and the demo render need (scripts/build.sh)
#   scripts/setup.sh tests   that and what the test suite needs, but Debian's package checks
#   scripts/setup.sh checks  Debian's own checks of the packages (lintian, appstreamcli)
#   scripts/setup.sh         all of these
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
    # docs/demo.opus decoded and compared with a fresh render
    opus-tools sox
    desktop-file-utils
    # Sanitizer and fuzzing variants of the suite: RealtimeSanitizer links with clang 22,
    # the state fuzzer builds with clang 14's libFuzzer.
    clang-22 libclang-rt-22-dev
    clang-14 libclang-rt-14-dev
)

# The checks the platforms run on what we ship. lintian brings about 150 Perl packages (half a
# minute or more on a fresh machine): scripts/test.sh installs them in the background while the
# first part builds, and the tests that use them wait for them (wait_for_packages).
check_packages=(lintian appstream)

case "${1:-all}" in
    build)  install_packages "${build_packages[@]}" ;;
    tests)  install_packages "${build_packages[@]}" "${test_packages[@]}" ;;
    checks) install_packages "${check_packages[@]}" ;;
    all)    install_packages "${build_packages[@]}" "${test_packages[@]}" "${check_packages[@]}" ;;
    *)      echo "usage: $0 [build|tests|checks]" >&2; exit 2 ;;
esac
