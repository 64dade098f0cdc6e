#!/bin/sh
# Starts the Windows standalone program under Wine on an X display, as a user with no sound card
# does: its window ("RUV AZOZU", larger than a placeholder) must open within 60 s and the program
# must still be running 5 s later.
#   tests/WineStandalone.sh <RUV AZOZU.exe>
# Every Wine program of the run must share that display (scripts/test-cross.sh runs the Windows
# tests under one virtual display). Seen here: when a Wine program without a display started
# Wine's server first, the standalone crashed at once in the framework's display code
# (VBlankDispatcher::reconfigureDisplays, reading through a null pointer), 3 times out of 3.
program="$1"
if [ -z "${DISPLAY:-}" ]; then
    echo "FAILED: no X display (run the tests under xvfb-run)"
    exit 1
fi
wine "$program" >/dev/null 2>&1 &
pid=$!
trap 'kill $pid 2>/dev/null' EXIT

# The program's own top-level window, "RUV AZOZU": ("ruv azozu.exe" ...)  WIDTHxHEIGHT+X+Y, once
# it is wider than 100 pixels (Wine first maps a 1x1 placeholder).
window_width() {
    xwininfo -root -tree | sed -n 's/.*"RUV AZOZU": ("ruv azozu.exe".*)  *\([0-9]*\)x[0-9]*+.*/\1/p' | sort -n | tail -n 1
}

tries=0
until [ "$(window_width)" -gt 100 ] 2>/dev/null; do
    if ! kill -0 $pid 2>/dev/null; then
        echo "FAILED: the program ended before its window opened"
        exit 1
    fi
    tries=$((tries + 1))
    if [ $tries -gt 120 ]; then
        echo "FAILED: no window after 60 s"
        exit 1
    fi
    sleep 0.5
done
echo "window open, $(window_width) pixels wide, after about $((tries / 2)) s"

sleep 5
if ! kill -0 $pid 2>/dev/null; then
    echo "FAILED: the program ended by itself with no sound card"
    exit 1
fi
echo "still running 5 s later"
