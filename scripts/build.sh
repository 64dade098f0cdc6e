#!/usr/bin/env bash
# Builds the VST3 plug-in, both LV2 editions and the standalone program in Release, installs them for this
# user (~/.vst3, ~/.lv2, ~/.local/bin, the desktop's menu entry in ~/.local/share) and renders a
# short demo.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/common.sh

# Only what building needs: a tree configured here builds no tests, until scripts/test-quick.sh
# (or scripts/test.sh) turns them on in the same tree.
scripts/setup.sh build
configure_preset release -DRUV_BUILD_TESTS=OFF -DRUV_BUILD_PROOFS=OFF
cmake --build build --parallel "$(nproc)" --target RuvAzozu_VST3 RuvAzozu_LV2 RuvAzozu_LV2Ports RuvAzozu_Standalone ruv_render \
    desktop_icon ruv_render_manual

artefacts="$(pwd)/build/RuvAzozu_artefacts/Release"
echo
echo "Built:      $artefacts/VST3/RUV AZOZU.vst3"
echo "            $artefacts/LV2/RUV AZOZU.lv2"
echo "            $artefacts/LV2/ruv-azozu-ports.lv2"
echo "            $artefacts/Standalone/ruv-azozu"
# The plug-ins are copied by the build itself; the standalone program goes where the user's
# own programs live.
install -D -m 755 "$artefacts/Standalone/ruv-azozu" "$HOME/.local/bin/ruv-azozu"
# The menu entry starts it by its full path: ~/.local/bin is not on every desktop's PATH. Its
# icons and the software centres' metainfo go where the desktop looks for the user's own.
data="${XDG_DATA_HOME:-$HOME/.local/share}"
install -d "$data/applications" "$data/icons" "$data/metainfo"
sed "s|^Exec=.*|Exec=$HOME/.local/bin/ruv-azozu|" build/desktop/ruv-azozu.desktop > "$data/applications/ruv-azozu.desktop"
cp -r build/desktop/icons/hicolor "$data/icons/"
install -m 644 build/desktop/*.metainfo.xml "$data/metainfo/"
echo "Installed:  $HOME/.vst3/RUV AZOZU.vst3"
echo "            $HOME/.lv2/RUV AZOZU.lv2"
echo "            $HOME/.lv2/ruv-azozu-ports.lv2"
echo "            $HOME/.local/bin/ruv-azozu"
echo "            $data/applications/ruv-azozu.desktop (its icons and metainfo beside)"

# Render the built-in demo phrase through the bundle, as a host would play it.
build/tools/render/ruv_render --bundle "$artefacts/VST3/RUV AZOZU.vst3" --out build/demo.wav
echo "Demo:       $(pwd)/build/demo.wav"
