#!/usr/bin/env bash
# Makes a release: every file a player needs, built from this commit, in one folder with their
# checksums and notes:
#   release/<version>/  ruv-azozu_<version>-1_amd64.deb   ruv-azozu-<version>-linux-x86_64.tar.gz
#                       ruv-azozu_<version>-1_arm64.deb   RUV-AZOZU-<version>-windows-x64-setup.exe
#                       RUV-AZOZU-<version>-windows-x64.zip   RUV-AZOZU-<version>-web.zip
#                       ruv-azozu-<version>-source.tar.gz   NOTES.md   SHA256SUMS
#
#   scripts/release.sh [--out FOLDER]        builds everything (about 40 min on a cold cache)
#   scripts/release.sh --ci [--out FOLDER]   builds nothing: takes the files this machine's test
#                                            run has built already, and the source archive
#
# The folder is written under another name beside it and renamed when complete, so a folder with
# the release's name is always whole; a failed step is named and leaves nothing behind. Every
# tool reads SOURCE_DATE_EPOCH (the commit's time), so the files that can be are the same bytes
# from one run to the next (the README's "Making a release" says which are).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/common.sh

mode=full
out=""
while (($#)); do
    case "$1" in
        --ci)  mode=ci ;;
        --out) out="${2:?--out needs a folder}"; shift ;;
        *)     echo "usage: $0 [--ci] [--out FOLDER]" >&2; exit 2 ;;
    esac
    shift
done

version="$(project_version)"
out="${out:-release/$version}"
export SOURCE_DATE_EPOCH="$(git log -1 --format=%ct)"
export TZ=UTC

work=""
cleanup() { [ -z "$work" ] || rm -rf "$work"; }
trap cleanup EXIT

# Runs one step; on failure, names it and stops (the EXIT trap removes the unfinished folder).
step() {
    local name="$1"
    shift
    echo "==== $name"
    if ! "$@"; then
        echo "release.sh: the step \"$name\" failed; $out was not written" >&2
        exit 1
    fi
}

# Copies exactly one built file matching a pattern into the release; in the CI mode, a file the
# run did not build is left out (and said so), in the full mode it is an error.
take() {
    local pattern="$1" found
    found=( $pattern )
    if [ ${#found[@]} -ne 1 ] || [ ! -f "${found[0]}" ]; then
        [ "$mode" = ci ] && { echo "left out (not built by this run): $pattern"; return 0; }
        echo "expected one file $pattern, found: ${found[*]}" >&2
        return 1
    fi
    cp "${found[0]}" "$work/"
    echo "taken: ${found[0]}"
}

prepare() {
    mkdir -p "$(dirname "$out")" &&
    work="$(mktemp -d "$(dirname "$out")/.$(basename "$out").partial-XXXXXX")"
}

clean_tree() {
    [ -z "$(git status --porcelain)" ] || { git status --short >&2; echo "the working tree has changes: commit or stash them" >&2; return 1; }
}

source_archive() {
    git archive --format=tar.gz --prefix="ruv-azozu-$version/" -o "$work/ruv-azozu-$version-source.tar.gz" HEAD
}

# build/: the .deb (cpack) and the same files as a .tar.gz with the licence and an install note.
linux_x86_64() {
    if [ "$mode" = full ]; then
        scripts/setup.sh build &&
        configure_preset release -DRUV_BUILD_TESTS=OFF -DRUV_BUILD_PROOFS=OFF &&
        cmake --build build --parallel "$(nproc)" --target RuvAzozu_VST3 RuvAzozu_LV2 RuvAzozu_Standalone ruv_render \
            desktop_icon ruv_render_manual &&
        rm -f build/ruv-azozu_*_amd64.deb &&
        (cd build && cpack -G DEB >/dev/null) || return 1
        take "build/ruv-azozu_${version}-*_amd64.deb" || return 1
    else
        # The package test's .deb (tests/PackageTest.cmake), of the same tree.
        take "build/tests/package/ruv-azozu_${version}-*_amd64.deb" || return 1
        [ -f build/RuvAzozu_artefacts/Release/Standalone/ruv-azozu ] && [ -f build/tools/render/ruv_render ] ||
            { echo "left out (not built by this run): the .tar.gz"; return 0; }
    fi

    local name="ruv-azozu-$version-linux-x86_64" stage="$work/stage"
    cmake --install build --prefix "$stage/$name" --strip >/dev/null &&
    cp LICENSE docs/linux/INSTALL.txt build/debian/VST3_SDK_LICENSE.txt "$stage/$name/" &&
    deterministic_tar "$stage" "$name" "$work/$name.tar.gz" &&
    rm -rf "$stage"
}

# A .tar.gz whose bytes depend only on the files' contents and modes: names sorted, every time
# the commit's, no owner names, gzip without its own time stamp.
deterministic_tar() {
    local parent="$1" folder="$2" archive="$3"
    tar -C "$parent" --sort=name --mtime="@$SOURCE_DATE_EPOCH" --owner=0 --group=0 --numeric-owner \
        --pax-option=exthdr.name=%d/PaxHeaders/%f,delete=atime,delete=ctime -cf - "$folder" | gzip -9n > "$archive"
}

linux_arm64() {
    [ "$mode" = ci ] || { rm -f build-arm64/ruv-azozu_*_arm64.deb && scripts/build-arm64.sh; } || return 1
    take "build-arm64/ruv-azozu_${version}-*_arm64.deb"
}

windows() {
    [ "$mode" = ci ] || scripts/build-windows.sh || return 1
    take "build-windows/RUV-AZOZU-$version-windows-x64-setup.exe" && take "build-windows/RUV-AZOZU-$version-windows-x64.zip"
}

web() {
    [ "$mode" = ci ] || scripts/build-web.sh || return 1
    take "build-web/RUV-AZOZU-$version-web.zip"
}

# Debian's own check of each .deb (the x86-64 one is also checked by the tests on every build).
lintian_debs() {
    scripts/setup.sh checks || return 1
    local deb
    for deb in "$work"/*.deb; do
        cmake -DLINTIAN=lintian -DDEB="$deb" -DALLOWED=tests/lintian-allowed.txt -P tests/Lintian.cmake || return 1
    done
}

notes() {
    cmake -DCHANGELOG=CHANGELOG.md -DPRODUCT="RUV AZOZU" -DVERSION="$version" -DOUT="$work/NOTES.md" \
          -P cmake/ReleaseNotes.cmake &&
    {
        printf '\n## Files\n\n'
        printf 'Built from commit %s. Check them with `sha256sum -c SHA256SUMS`.\n\n' "$(git rev-parse HEAD)"
        (cd "$work" && find . -maxdepth 1 -type f ! -name NOTES.md -printf '%f\n' | LC_ALL=C sort | sed 's/^/- /')
    } >> "$work/NOTES.md"
}

checksums() {
    (cd "$work" && find . -maxdepth 1 -type f ! -name SHA256SUMS -printf '%f\n' | LC_ALL=C sort |
        xargs -d '\n' sha256sum -- > SHA256SUMS && sha256sum --quiet -c SHA256SUMS)
}

# The release's name appears only now, whole: an earlier folder of that name is replaced.
publish() {
    if [ -e "$out" ]; then
        mv "$out" "$work.old" && mv "$work" "$out" && rm -rf "$work.old"
    else
        mv "$work" "$out"
    fi && work=""
}

step "prepare $out" prepare
[ "$mode" = ci ] || step "clean working tree" clean_tree
step "source archive" source_archive
step "Linux x86-64 (.deb, .tar.gz)" linux_x86_64
step "Linux arm64 (.deb)" linux_arm64
step "Windows (setup program, .zip)" windows
step "web edition (.zip)" web
[ "$mode" = ci ] || step "lintian on the .debs" lintian_debs
step "notes from CHANGELOG.md" notes
step "checksums" checksums
step "publish" publish
echo
echo "Release $version: $(cd "$out" && pwd)"
(cd "$out" && ls -l)
