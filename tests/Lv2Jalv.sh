#!/usr/bin/env bash
# A real LV2 host sets a drawbar: Debian's jalv (console front end) plays the plug-in under a JACK
# server of its own with the dummy driver (no sound card), a looping C from jack_midiseq at its
# MIDI input. With every drawbar at 0 it is silent; after jalv's "set bar3 100" on standard input
# it sounds (recorded by jack_rec, peak read from the 16-bit WAV).
#   Lv2Jalv.sh <folder on the LV2 path> <plug-in URI> <scratch folder>
set -euo pipefail
lv2_path="$1" uri="$2" work="$3"
rm -rf "$work" && mkdir -p "$work"
# The server's name follows the scratch folder, the same on every run: JACK keeps at most eight
# servers in its registry and frees an entry a dead server left only for a server of its name.
export LV2_PATH="$lv2_path" JACK_DEFAULT_SERVER="ruv-test-$(printf '%s' "$work" | cksum | cut -d' ' -f1)" JACK_NO_AUDIO_RESERVATION=1 JACK_NO_START_SERVER=1
pids=()
# The clients first, then the server; whatever has not left within 5 s is killed.
cleanup() {
    exec 7>&- 2>/dev/null || true
    local i pid
    for ((i = ${#pids[@]} - 1; i >= 0; --i)); do
        kill "${pids[i]}" 2>/dev/null || true
        for _ in $(seq 25); do kill -0 "${pids[i]}" 2>/dev/null || break; sleep 0.2; done
        kill -KILL "${pids[i]}" 2>/dev/null || true
    done
    wait 2>/dev/null || true
}
trap cleanup EXIT

jackd -n "$JACK_DEFAULT_SERVER" -d dummy -r 48000 -p 256 >"$work/jackd.log" 2>&1 &
pids+=($!)
# Up once it answers (jack_wait gives up at once while the server is still starting).
for _ in $(seq 50); do
    jack_lsp >/dev/null 2>&1 && break
    sleep 0.2
done

jack_midiseq ruv_seq 48000 0 60 47000 >/dev/null 2>&1 &
pids+=($!)
mkfifo "$work/commands"
off=()
for symbol in bar1 bar2 bar3 bar4 bar5 bar6 bar7 bar8 bar9 perc; do off+=(-c "$symbol=0"); done
jalv -n ruv_organ "${off[@]}" "$uri" <"$work/commands" >"$work/jalv.out" 2>&1 &
jalv_pid=$!
pids+=($jalv_pid)
exec 7>"$work/commands"

# jalv registers its ports once the plug-in runs (the framework's plug-in takes seconds).
for _ in $(seq 100); do
    jack_lsp 2>/dev/null | grep -q '^ruv_organ:' && break
    sleep 0.2
done
jack_connect ruv_seq:out ruv_organ:midi_in || true

# The peak of a 16-bit WAV file (0 for none: a plug-in without these ports).
peak() { [ -f "$1" ] && od -An -v -t d2 -j 44 "$1" | awk '{ for (i = 1; i <= NF; ++i) { v = $i < 0 ? -$i : $i; if (v > m) m = v } } END { print m + 0 }' || echo 0; }
record() { jack_rec -f "$work/$1.wav" -d 1 -b 16 ruv_organ:out_left ruv_organ:out_right >/dev/null 2>&1 || true; peak "$work/$1.wav"; }

before=$(record before)
echo "set bar3 100" >&7
sleep 0.3
after=$(record after)
echo "controls" >&7
# jalv leaves at the end of its input, writing out what it buffered.
exec 7>&-
for _ in $(seq 50); do
    kill -0 "$jalv_pid" 2>/dev/null || break
    sleep 0.2
done

cat "$work/jalv.out"
echo "peak before set: $before, after: $after (of 32767)"
if grep -qE "no control named|unknown control" "$work/jalv.out"; then
    echo "jalv found no such control" >&2
    exit 1
fi
grep -Eq "(^|> )bar3 = 100\.000000" "$work/jalv.out" || { echo "jalv does not show bar3 at 100" >&2; exit 1; }
[ "$before" -eq 0 ] || { echo "not silent with every drawbar at 0" >&2; exit 1; }
[ "$after" -gt 1000 ] || { echo "no sound after set bar3 100" >&2; exit 1; }
