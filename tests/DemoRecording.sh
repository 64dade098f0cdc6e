#!/usr/bin/env bash
# docs/demo.opus (scripts/demo-recording.sh) is the organ's sound today: decoded, it differs from a
# fresh render of the demo phrase by no more than the codec does. Opus keeps what is heard, not the
# waveform: the recording's difference from its own render was measured at 12.7 dB below the
# signal, and from the same phrase played with another factory program at 4.5 dB (program 1) to
# 0.5 dB below; the bound, 9 dB, lies between.
#   tests/DemoRecording.sh <ruv_render> <VST3 bundle or its binary> <recording.opus> <scratch folder> [program]
set -euo pipefail
render="$1" bundle="$2" recording="$3" work="$4" program="${5:-0}"
mkdir -p "$work"
"$render" --bundle "$bundle" --out "$work/fresh.wav" --bits 24 --program "$program" > /dev/null
opusdec --quiet --rate 48000 "$recording" "$work/decoded.wav"
rms() { sox "$@" -n stat 2>&1 | awk '/RMS +amplitude/ { print $3 }'; }
signal="$(rms "$work/fresh.wav")"
difference="$(rms -m -v 1 "$work/fresh.wav" -v -1 "$work/decoded.wav")"
below="$(awk -v d="$difference" -v s="$signal" 'BEGIN { printf "%.1f", -20 * log (d / s) / log (10) }')"
echo "the recording differs from the render of program $program by $below dB below the signal"
awk -v b="$below" 'BEGIN { exit !(b >= 9) }' || { echo "docs/demo.opus is not this sound: run scripts/demo-recording.sh"; exit 1; }
