#!/usr/bin/env bash
# Installs what a cross build needs on Debian 12; quick when everything is already there.
#   scripts/setup-cross.sh windows   MinGW-w64 (POSIX threads), Wine (and a virtual display for its
#                                    standalone test), NSIS for the setup program, and static MinGW
#                                    builds of libpng and libjpeg-turbo from Debian's own sources
#   scripts/setup-cross.sh arm64     the aarch64 cross compiler, qemu-user and the arm64 -dev
#                                    packages (the arm64 architecture is added to dpkg)
#   scripts/setup-cross.sh arm64-host  only the upgrades of this machine's own packages that the
#                                    arm64 ones bring (below)
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/common.sh

target="${1:-}"

# The Debian versions the Windows build's image libraries are built from. Debian's JUCE uses the
# system's zlib, libpng and libjpeg; MinGW gets zlib as a package, the other two only as source.
png_source=libpng1.6
png_version=1.6.39-2+deb12u5
jpeg_source=libjpeg-turbo
jpeg_version=1:2.1.5-2

# apt-get source needs deb-src lines: the same archives as the binary packages, added once.
ensure_deb_src() {
    if grep -rqsE '^(deb-src |Types:.*deb-src)' /etc/apt/sources.list /etc/apt/sources.list.d/; then
        return
    fi
    local list=/etc/apt/sources.list.d/ruv-azozu-deb-src.sources file entries
    echo "Adding deb-src entries for the configured archives ($list)"
    entries="$(for file in /etc/apt/sources.list.d/*.sources; do
                   [ -f "$file" ] && sed -E 's/^Types:.*/Types: deb-src/' "$file" && echo
               done)"
    [ -z "$entries" ] || echo "$entries" | "${sudo_cmd[@]}" tee "$list" >/dev/null
    if [ -f /etc/apt/sources.list ] && grep -qE '^deb ' /etc/apt/sources.list; then
        grep -E '^deb ' /etc/apt/sources.list | sed -E 's/^deb /deb-src /' \
            | "${sudo_cmd[@]}" tee /etc/apt/sources.list.d/ruv-azozu-deb-src.list >/dev/null
    fi
    apt_updated=0
    apt_update
}

# The prefix the Windows toolchain file reads (cmake/toolchains/windows-mingw.cmake): one folder
# per pair of versions, and a link "mingw" to the current one.
cache_root="${XDG_CACHE_HOME:-$HOME/.cache}/ruv-azozu"
mingw_prefix="$cache_root/mingw-$png_source-${png_version//:/_}-$jpeg_source-${jpeg_version//:/_}"

build_mingw_libraries() {
    if [ ! -f "$mingw_prefix/.complete" ]; then
        ensure_deb_src
        local work
        work="$(mktemp -d)"
        trap 'rm -rf "$work"' RETURN
        echo "Building libpng $png_version and libjpeg-turbo $jpeg_version for MinGW into $mingw_prefix"
        rm -rf "$mingw_prefix"
        (cd "$work" && apt-get source -qq "$png_source=$png_version" "$jpeg_source=$jpeg_version" >/dev/null)
        local toolchain="$PWD/cmake/toolchains/windows-mingw.cmake" png_dir jpeg_dir
        png_dir="$(find "$work" -maxdepth 1 -type d -name 'libpng1.6-*')"
        jpeg_dir="$(find "$work" -maxdepth 1 -type d -name 'libjpeg-turbo-*')"

        cmake -S "$jpeg_dir" -B "$work/jpeg-build" -G "Unix Makefiles" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
            -DRUV_MINGW_PREFIX="$mingw_prefix" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$mingw_prefix" \
            -DENABLE_SHARED=OFF -DWITH_SIMD=OFF -DWITH_TURBOJPEG=OFF >/dev/null
        cmake --build "$work/jpeg-build" --parallel 2 --target install >/dev/null
        # JUCE reads the library's internals (JPEG_INTERNALS), which the install leaves out.
        cp "$jpeg_dir/jpegint.h" "$mingw_prefix/include/"
        # The Windows jconfig.h skips its `boolean` typedef once <windows.h> has declared one
        # (globally); JUCE includes jpeglib.h inside a namespace and needs the name there. Both
        # are unsigned char, so the typedef is made unconditional.
        sed -i 's/^#ifndef __RPCNDR_H__.*/#if 1/' "$mingw_prefix/include/jconfig.h"
        grep -q '^typedef unsigned char boolean;' "$mingw_prefix/include/jconfig.h"

        cmake -S "$png_dir" -B "$work/png-build" -G "Unix Makefiles" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
            -DRUV_MINGW_PREFIX="$mingw_prefix" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$mingw_prefix" \
            -DPNG_SHARED=OFF -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF >/dev/null
        cmake --build "$work/png-build" --parallel 2 --target install >/dev/null

        echo "$png_source $png_version / $jpeg_source $jpeg_version" >"$mingw_prefix/.complete"
    fi
    ln -sfn "$(basename "$mingw_prefix")" "$cache_root/mingw"
}

# The arm64 packages, and the upgrades of this machine's own packages they bring: a -dev package
# installs for a second architecture only beside the same version of the machine's own, so on a
# machine behind the archive they upgrade its C library's headers and a few -dev packages. Headers
# that change under a build tree make it rebuild everything that includes them: scripts/test.sh
# runs "arm64-host" before it compiles anything, and the rest in the background.
arm64_packages=(g++-aarch64-linux-gnu qemu-user
    libfreetype-dev:arm64 libasound2-dev:arm64 libx11-dev:arm64 libxrandr-dev:arm64
    libxinerama-dev:arm64 libxcursor-dev:arm64 libxext-dev:arm64 libxrender-dev:arm64
    libjack-jackd2-dev:arm64 libpng-dev:arm64 libjpeg-dev:arm64 zlib1g-dev:arm64
    libgtest-dev:arm64 pkgconf:arm64
    # The control-port LV2 edition hosted through lilv under qemu.
    liblilv-dev:arm64)

add_arm64_architecture() {
    if ! dpkg --print-foreign-architectures | grep -qx arm64; then
        echo "Adding the arm64 architecture to dpkg"
        "${sudo_cmd[@]}" dpkg --add-architecture arm64
        apt_updated=0
    fi
}

# The machine's own packages that installing the arm64 ones would upgrade ("Inst name [old] ..."
# in apt's simulation; a package new to the machine has no [old]).
host_upgrades_for_arm64() {
    apt_update
    apt-get install -s "${arm64_packages[@]}" | sed -n 's/^Inst \([^ :]*\)\(:amd64\)\{0,1\} \[.*/\1/p'
}

case "$target" in
    windows)
        scripts/setup.sh
        install_packages g++-mingw-w64-x86-64-posix mingw-w64-tools libz-mingw-w64-dev wine64 wine dpkg-dev zip \
            xvfb xauth x11-utils nsis
        build_mingw_libraries
        ;;
    arm64)
        scripts/setup.sh
        add_arm64_architecture
        install_packages "${arm64_packages[@]}"
        ;;
    arm64-host)
        [ -n "$(missing_packages "${arm64_packages[@]}")" ] || exit 0
        add_arm64_architecture
        mapfile -t upgrades < <(host_upgrades_for_arm64)
        if ((${#upgrades[@]})); then
            echo "Upgrading for the arm64 packages: ${upgrades[*]}"
            DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --only-upgrade "${upgrades[@]}" >/dev/null
        fi
        ;;
    *)
        echo "usage: $0 windows|arm64|arm64-host" >&2
        exit 2
        ;;
esac
