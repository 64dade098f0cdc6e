#!/usr/bin/env bash
# The README's "Hear it": the demo phrase as this build plays it, rendered by ruv_render through the
# VST3 bundle and encoded as Ogg Opus into docs/demo.opus (about 170 KB for 9.5 s). Run it after a
# change to the sound, so that the recording never tells of an older organ (the format tests fail
# until it is run: tests/DemoRecording.sh); the same commit gives the same file (a fixed stream
# serial number, no encoder date).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/common.sh

install_packages opus-tools
configure_preset release
cmake --build build --parallel "$(nproc)" --target RuvAzozu_VST3 ruv_render

wav="$(mktemp --suffix=.wav)"
trap 'rm -f "$wav"' EXIT
build/tools/render/ruv_render --bundle "build/RuvAzozu_artefacts/Release/VST3/RUV AZOZU.vst3" --out "$wav" --rate 48000 --bits 24
# 128 kbit/s keeps the drawbars' upper partials and the rotary's motion intact.
opusenc --quiet --bitrate 128 --serial 1 --title "RUV AZOZU demo" --artist "DAV Iravo" "$wav" docs/demo.opus
echo "Wrote $(pwd)/docs/demo.opus ($(stat -c %s docs/demo.opus) bytes)"
