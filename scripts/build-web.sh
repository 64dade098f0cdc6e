#!/usr/bin/env bash
# The web edition: the engine compiled to WebAssembly (with and without wasm SIMD) and the editor
# page, as a static site in build-web/site/ and packed as build-web/RUV-AZOZU-0.1.0-web.zip.
# Try it with: python3 -m http.server -d build-web/site 8000   (then open http://localhost:8000)
set -euo pipefail
cd "$(dirname "$0")/.."

source scripts/common.sh
version="$(project_version)"
out=build-web
site="$out/site"

scripts/setup-web.sh build

# Configured once; later runs rebuild what changed.
[ -f "$out/wasm/build.ninja" ] || emcmake cmake -S web -B "$out/wasm" -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build "$out/wasm" --parallel "$(nproc)"

rm -rf "$site"
mkdir -p "$site"
cp web/site/*.html web/site/*.css web/site/*.js web/site/*.webmanifest "$site/"
cp "$out/wasm/organ-simd.wasm" "$out/wasm/organ-scalar.wasm" "$out/wasm/organ-presets.wasm" "$site/"
node web/tools/export.mjs "$site/organ-scalar.wasm" src/ui/Theme.h "$site"
node web/tools/icons.mjs "$site"
# Last: the service worker's list is every file above.
node web/tools/precache.mjs "$site"

# The zip holds one folder named after the release. Its bytes depend only on the files: names in
# sorted order, every time the commit's (SOURCE_DATE_EPOCH when set; zip writes local time, so in
# UTC), no extra attributes (owner, exact times).
package="RUV-AZOZU-$version-web"
rm -rf "$out/$package" "$out/$package.zip"
cp -r "$site" "$out/$package"
cp LICENSE "$out/$package/"
epoch="${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct)}"
find "$out/$package" -exec touch -h -d "@$epoch" {} +
(cd "$out" && find "$package" | LC_ALL=C sort | TZ=UTC zip -qX -@ "$package.zip")
rm -rf "$out/$package"

for module in simd scalar presets; do
    printf 'organ-%s.wasm: %d bytes (%d gzipped)\n' "$module" "$(stat -c %s "$site/organ-$module.wasm")" \
        "$(gzip -9c "$site/organ-$module.wasm" | wc -c)"
done
echo "Site: $site/   Package: $out/$package.zip"
