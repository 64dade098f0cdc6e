#!/usr/bin/env bash
# The release script in its CI mode (scripts/release.sh --ci), over the files this test run has
# built: a checksum list that sha256sum accepts and that lists every file once, the files a test
# run builds among them, and notes made from CHANGELOG.md. Controls: a file changed by one byte
# fails the checksums, and a step that fails (checksums, with a sha256sum that fails) is named,
# and leaves neither the release folder nor its unfinished copy behind.
#   tests/ReleaseSet.sh <scratch folder>
set -uo pipefail
cd "$(dirname "$0")/.."
source scripts/common.sh
work="$(realpath -m "$1")"
rm -rf "$work"
mkdir -p "$work"
failures=0
check() { if eval "$2"; then echo "ok: $1"; else echo "FAILED: $1"; failures=$((failures + 1)); fi; }

version="$(project_version)"
out="$work/release/$version"
check "release.sh --ci makes $out" 'scripts/release.sh --ci --out "$out" > "$work/release.log" 2>&1 || { cat "$work/release.log"; false; }'
check "sha256sum -c accepts SHA256SUMS" '(cd "$out" && sha256sum --quiet -c SHA256SUMS)'
check "SHA256SUMS lists every other file, each once" \
    '[ "$(cd "$out" && LC_ALL=C ls | grep -vx SHA256SUMS)" = "$(sed "s/^[0-9a-f]*  //" "$out/SHA256SUMS")" ]'
for built in "ruv-azozu-$version-source.tar.gz" "ruv-azozu_$version-*_amd64.deb" "ruv-azozu-$version-linux-x86_64.tar.gz" \
             "RUV-AZOZU-$version-web.zip" "RUV-AZOZU-$version-windows-x64-setup.exe"; do
    check "the release holds $built" 'compgen -G "$out/$built" > /dev/null'
done
check "NOTES.md is this version's section of CHANGELOG.md" \
    'head -n 1 "$out/NOTES.md" | grep -q "^# RUV AZOZU $version (" && grep -q "^### Added" "$out/NOTES.md"'

# Control: one changed byte.
cp -r "$out" "$work/changed"
printf 'x' | dd of="$work/changed/ruv-azozu-$version-source.tar.gz" bs=1 seek=100 conv=notrunc status=none
check "control: sha256sum -c rejects a changed file" '! (cd "$work/changed" && sha256sum --quiet -c SHA256SUMS > /dev/null 2>&1)'

# Control: a failing step.
mkdir -p "$work/fake-bin"
printf '#!/bin/sh\nexit 1\n' > "$work/fake-bin/sha256sum"
chmod +x "$work/fake-bin/sha256sum"
broken="$work/broken/release/$version"
PATH="$work/fake-bin:$PATH" scripts/release.sh --ci --out "$broken" > "$work/broken.log" 2>&1
status=$?
check "control: a failing step stops the release" '[ "$status" -ne 0 ]'
check "control: the failing step is named" 'grep -q "the step \"checksums\" failed" "$work/broken.log"'
check "control: nothing is left behind" '[ -z "$(ls -A "$work/broken/release")" ]'

echo "$failures check(s) failed"
[ "$failures" -eq 0 ]
